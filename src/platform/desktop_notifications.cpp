#include "platform/desktop_notifications.h"

#include "core/detached_task.h"

#include <QCoroSignal>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDebug>
#include <QVariantMap>

using namespace Qt::StringLiterals;

namespace pelko {

namespace desktop_notifications_detail {

QDBusMessage methodCall(const QString &method)
{
    return QDBusMessage::createMethodCall(QString::fromLatin1(DesktopNotifications::kService),
                                          QString::fromLatin1(DesktopNotifications::kPath),
                                          QString::fromLatin1(DesktopNotifications::kInterface), method);
}

// The service's answer to `call`: a reply, or an error message when the call failed or nobody took it.
QCoro::Task<QDBusMessage> answer(QDBusConnection bus, QDBusMessage call)
{
    QDBusPendingCallWatcher watcher(bus.asyncCall(call));
    // A call that has already ended still reports through the signal, on the next turn of the event loop.
    co_await qCoro(&watcher, &QDBusPendingCallWatcher::finished);
    co_return watcher.reply();
}

// Body markup, as notification services read it, is a small subset of HTML: these three are all it takes as markup.
QString escapedMarkup(const QString &text)
{
    QString escaped = text;
    escaped.replace(u'&', u"&amp;"_s);
    escaped.replace(u'<', u"&lt;"_s);
    escaped.replace(u'>', u"&gt;"_s);
    return escaped;
}

// The default action is what a click on the notification's body invokes: every notification of ours offers it.
QStringList withDefaultAction(const QStringList &actions)
{
    for (qsizetype key = 0; key < actions.size(); key += 2) {
        if (actions.at(key) == u"default"_s)
            return actions;
    }
    return QStringList{u"default"_s, QString()} + actions;
}

QCoro::Task<> deliverUnwatched(DesktopNotification notification)
{
    QCoro::Task<std::optional<uint>> delivering = DesktopNotifications::shared().deliver(std::move(notification));
    co_await std::move(delivering);
}

} // namespace desktop_notifications_detail

DesktopNotifications &DesktopNotifications::shared()
{
    static DesktopNotifications notifications;
    return notifications;
}

void DesktopNotifications::post(const DesktopNotification &notification)
{
    runDetached(desktop_notifications_detail::deliverUnwatched(notification));
}

QCoro::Task<std::optional<uint>> DesktopNotifications::deliver(DesktopNotification notification)
{
    using namespace desktop_notifications_detail;
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        qInfo() << "No session bus: notification dropped:" << notification.identifier;
        Q_EMIT posted(notification.identifier, 0);
        co_return std::nullopt;
    }
    watchService();
    // Text from outside (a server's message, a recording's title) would be read as tags by a service that
    // renders markup, so it is escaped for those services; the others show it as it is.
    QCoro::Task<QDBusMessage> asking = answer(bus, methodCall(u"GetCapabilities"_s));
    const QDBusMessage capabilities = co_await std::move(asking);
    const bool markup = capabilities.type() == QDBusMessage::ReplyMessage && !capabilities.arguments().isEmpty()
                        && capabilities.arguments().constFirst().toStringList().contains(u"body-markup"_s);

    QVariantMap hints{
        {u"desktop-entry"_s, u"pelko"_s},
        {u"x-pelko-identifier"_s, notification.identifier},
        {u"sound-name"_s, QString::fromLatin1(kSoundName)},
    };
    if (!notification.thread.isEmpty())
        hints.insert(u"x-pelko-thread"_s, notification.thread);
    hints.insert(notification.hints);
    QDBusMessage call = methodCall(u"Notify"_s);
    const uint replaces = m_shown.value(notification.identifier, 0);
    // -1: the service decides how long the notification stays.
    call << QString::fromLatin1(kAppName) << replaces << QString() << notification.title
         << (markup ? escapedMarkup(notification.body) : notification.body) << withDefaultAction(notification.actions)
         << hints << -1;
    QCoro::Task<QDBusMessage> notifying = answer(bus, call);
    const QDBusMessage reply = co_await std::move(notifying);
    const uint id = reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty()
                        ? reply.arguments().constFirst().toUInt()
                        : 0;
    if (id != 0) {
        m_shown.insert(notification.identifier, id);
        m_byServiceID.insert(id, Shown{notification.identifier, notification.userInfo});
    } else {
        qInfo() << "No notification service answered: notification dropped:" << notification.identifier;
    }
    Q_EMIT posted(notification.identifier, id);
    co_return id != 0 ? std::optional(id) : std::nullopt;
}

QCoro::Task<bool> DesktopNotifications::isAuthorized()
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        co_return false;
    QCoro::Task<QDBusMessage> asking =
        desktop_notifications_detail::answer(bus, desktop_notifications_detail::methodCall(u"GetServerInformation"_s));
    const QDBusMessage reply = co_await std::move(asking);
    co_return reply.type() == QDBusMessage::ReplyMessage;
}

void DesktopNotifications::watchService()
{
    if (m_watching)
        return;
    QDBusConnection bus = QDBusConnection::sessionBus();
    const QString service = QString::fromLatin1(kService);
    const QString path = QString::fromLatin1(kPath);
    const QString interface = QString::fromLatin1(kInterface);
    m_watching = bus.connect(service, path, interface, u"ActionInvoked"_s, this,
                             SLOT(onActionInvoked(uint, QString)))
                 && bus.connect(service, path, interface, u"NotificationClosed"_s, this,
                                SLOT(onNotificationClosed(uint, uint)));
}

void DesktopNotifications::onActionInvoked(uint serviceID, const QString &actionKey)
{
    // The service sends its signals to every client: ids we never gave out belong to another application. A
    // button of a notification is not a click on it.
    const auto found = m_byServiceID.constFind(serviceID);
    if (found == m_byServiceID.constEnd() || actionKey != u"default"_s)
        return;
    const Shown shown = *found;
    Q_EMIT activated(shown.identifier, shown.userInfo);
}

void DesktopNotifications::onNotificationClosed(uint serviceID, uint)
{
    const auto found = m_byServiceID.constFind(serviceID);
    if (found == m_byServiceID.constEnd())
        return;
    // A later notification under the identifier then starts afresh instead of replacing one that is gone.
    if (m_shown.value(found->identifier) == serviceID)
        m_shown.remove(found->identifier);
    m_byServiceID.erase(found);
}

void DesktopNotifications::remove(const QString &identifier)
{
    const uint id = m_shown.take(identifier);
    m_byServiceID.remove(id);
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (id == 0 || !bus.isConnected())
        return;
    QDBusMessage call = desktop_notifications_detail::methodCall(u"CloseNotification"_s);
    call << id;
    bus.asyncCall(call);
}

} // namespace pelko

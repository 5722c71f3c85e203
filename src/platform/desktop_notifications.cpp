#include "platform/desktop_notifications.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QVariantMap>

using namespace Qt::StringLiterals;

namespace pelko {

DesktopNotifications &DesktopNotifications::shared()
{
    static DesktopNotifications notifications;
    return notifications;
}

void DesktopNotifications::post(const DesktopNotification &notification)
{
    QDBusMessage call = QDBusMessage::createMethodCall(QString::fromLatin1(kService), QString::fromLatin1(kPath),
                                                       QString::fromLatin1(kInterface), u"Notify"_s);
    const QVariantMap hints{
        {u"desktop-entry"_s, u"pelko"_s},
        {u"x-pelko-identifier"_s, notification.identifier},
        {u"x-pelko-thread"_s, notification.thread},
    };
    const uint replaces = m_shown.value(notification.identifier, 0);
    // -1: the service decides how long the notification stays.
    call << QCoreApplication::applicationName() << replaces << QString() << notification.title << notification.body
         << QStringList() << hints << -1;

    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        Q_EMIT posted(notification.identifier, 0);
        return;
    }
    auto *watcher = new QDBusPendingCallWatcher(bus.asyncCall(call), this);
    const QString identifier = notification.identifier;
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, identifier](QDBusPendingCallWatcher *call) {
        call->deleteLater();
        const QDBusPendingReply<uint> reply = *call;
        const uint id = reply.isValid() ? reply.value() : 0;
        if (id != 0)
            m_shown.insert(identifier, id);
        Q_EMIT posted(identifier, id);
    });
}

} // namespace pelko

/*
 * Turns the desktop's "animations enabled" setting into its opposite, "less motion". The value
 * arrives by two paths, the reply to one question at start and the signal for later changes; both
 * end in apply(), which unwraps it and passes it to setOn(), the one place that stores and
 * announces it.
 */
#include "platform/reduce_motion.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusVariant>

using namespace Qt::StringLiterals;

namespace pelko {

ReduceMotion &ReduceMotion::shared()
{
    // Held by pointer and never deleted, so it is not torn down among the other statics at exit.
    static ReduceMotion *reading = new ReduceMotion(QDBusConnection::sessionBus());
    return *reading;
}

ReduceMotion::ReduceMotion(const QDBusConnection &bus, QObject *parent)
    : QObject(parent)
    , m_bus(bus)
{
    if (!m_bus.isConnected())
        return;
    // Subscribed before the first read, so a change made while the answer is on its way is not
    // missed.
    m_bus.connect(QString::fromLatin1(kService), QString::fromLatin1(kPath), QString::fromLatin1(kInterface),
                  u"SettingChanged"_s, this, SLOT(settingChanged(QDBusMessage)));
    read();
}

void ReduceMotion::setOn(bool on)
{
    if (on == m_on)
        return;
    // Stored before the signal, so a slot that calls isOn() sees the new value.
    m_on = on;
    Q_EMIT changed(on);
}

void ReduceMotion::follow(QObject *context, const std::function<void(bool)> &apply)
{
    apply(shared().isOn());
    // The connection ends with `context`, so `apply` may use what `context` owns.
    connect(&shared(), &ReduceMotion::changed, context, apply);
}

void ReduceMotion::read()
{
    // Asked without waiting, so a missing or slow portal never holds up the interface.
    QDBusMessage call = QDBusMessage::createMethodCall(QString::fromLatin1(kService), QString::fromLatin1(kPath),
                                                       QString::fromLatin1(kInterface), u"Read"_s);
    call << QString::fromLatin1(kNamespace) << QString::fromLatin1(kKey);
    // A portal that is not running is not started for this; the call then fails and the reading
    // keeps its value.
    call.setAutoStartService(false);
    auto *watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(call), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher *finished) {
        const QDBusPendingReply<QDBusVariant> reply = *finished;
        if (!reply.isError())
            apply(reply.value().variant());
        finished->deleteLater();
    });
}

void ReduceMotion::settingChanged(const QDBusMessage &message)
{
    const QVariantList arguments = message.arguments();
    if (arguments.size() == 3 && arguments[0].toString() == QLatin1String(kNamespace)
        && arguments[1].toString() == QLatin1String(kKey))
        apply(arguments[2]);
}

void ReduceMotion::apply(const QVariant &enableAnimations)
{
    // Older portals wrap the value in a second variant.
    QVariant value = enableAnimations;
    while (value.canConvert<QDBusVariant>() && value.userType() == qMetaTypeId<QDBusVariant>())
        value = value.value<QDBusVariant>().variant();
    // Animations false gives setOn(true). A value that is no boolean leaves the last reading in
    // place.
    if (value.userType() == QMetaType::Bool)
        setOn(!value.toBool());
}

} // namespace pelko

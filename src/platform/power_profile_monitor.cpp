/*
 * Follows the active power profile over D-Bus and reports when it enters or leaves the power
 * saver. Construction subscribes to property changes, then asks for the current value; the reply
 * and later changes both end in setProfile, which alone decides whether m_lowPower flips and the
 * signal goes out.
 */
#include "platform/power_profile_monitor.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusVariant>

using namespace Qt::StringLiterals;

namespace pelko {
namespace power_profile_monitor_detail {

constexpr auto kPropertiesInterface = "org.freedesktop.DBus.Properties";
constexpr auto kProfileProperty = "ActiveProfile";

} // namespace power_profile_monitor_detail

PowerProfileMonitor::PowerProfileMonitor(QObject *parent)
    : PowerProfileMonitor(QDBusConnection::systemBus(), parent)
{
}

PowerProfileMonitor::PowerProfileMonitor(const QDBusConnection &bus, QObject *parent)
    : QObject(parent)
    , m_bus(bus)
{
    // Without a bus there is neither subscription nor query, so m_lowPower keeps its initial
    // value.
    if (!m_bus.isConnected())
        return;
    // Subscribing comes before the first read, so a change made while that read is under way is
    // still heard.
    m_bus.connect(QString::fromLatin1(kService), QString::fromLatin1(kPath),
                  QString::fromLatin1(power_profile_monitor_detail::kPropertiesInterface), u"PropertiesChanged"_s, this,
                  SLOT(propertiesChanged(QString, QVariantMap, QStringList)));
    readProfile();
}

void PowerProfileMonitor::readProfile()
{
    // Asked without waiting, so a missing or slow daemon never holds up the interface.
    QDBusMessage call = QDBusMessage::createMethodCall(
        QString::fromLatin1(kService), QString::fromLatin1(kPath),
        QString::fromLatin1(power_profile_monitor_detail::kPropertiesInterface), u"Get"_s);
    call << QString::fromLatin1(kInterface) << QString::fromLatin1(power_profile_monitor_detail::kProfileProperty);
    // The query must not launch the daemon; if none is running, the call fails and the state stays
    // as it was.
    call.setAutoStartService(false);
    auto *watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(call), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher *finished) {
        const QDBusPendingReply<QDBusVariant> reply = *finished;
        if (!reply.isError())
            setProfile(reply.value().variant().toString());
        finished->deleteLater();
    });
}

void PowerProfileMonitor::propertiesChanged(const QString &interface, const QVariantMap &changed,
                                            const QStringList &invalidated)
{
    if (interface != QLatin1String(kInterface))
        return;
    const QString key = QString::fromLatin1(power_profile_monitor_detail::kProfileProperty);
    // A change may carry the new value or only name the property as invalidated, which takes a
    // fresh read.
    if (changed.contains(key))
        setProfile(changed.value(key).toString());
    else if (invalidated.contains(key))
        readProfile();
}

void PowerProfileMonitor::setProfile(const QString &profile)
{
    const bool lowPower = profile == QLatin1String(kPowerSaver);
    // Moving between two profiles that are both not the power saver emits nothing.
    if (lowPower == m_lowPower)
        return;
    m_lowPower = lowPower;
    Q_EMIT lowPowerChanged(lowPower);
}

} // namespace pelko

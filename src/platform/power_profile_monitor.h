#pragma once
// Whether the machine saves power, from the desktop's power profile: power-profiles-daemon on the system bus,
// whose "power-saver" profile is what a low-power mode is here. Without the daemon (or a bus) the answer is no.
#include <QDBusConnection>
#include <QObject>
#include <QVariantMap>

namespace pelko {

class PowerProfileMonitor : public QObject
{
    Q_OBJECT
public:
    static constexpr auto kService = "net.hadess.PowerProfiles";
    static constexpr auto kPath = "/net/hadess/PowerProfiles";
    static constexpr auto kInterface = "net.hadess.PowerProfiles";
    static constexpr auto kPowerSaver = "power-saver";

    // Watches the system bus.
    explicit PowerProfileMonitor(QObject *parent = nullptr);
    // Watches `bus`; tests hand in a bus with a stand-in daemon.
    explicit PowerProfileMonitor(const QDBusConnection &bus, QObject *parent = nullptr);

    // False until the daemon has answered; the first answer arrives shortly after creation.
    bool isLowPower() const { return m_lowPower; }

Q_SIGNALS:
    void lowPowerChanged(bool lowPower);

private Q_SLOTS:
    void propertiesChanged(const QString &interface, const QVariantMap &changed, const QStringList &invalidated);

private:
    void readProfile();
    void setProfile(const QString &profile);

    QDBusConnection m_bus;
    bool m_lowPower = false;
};

} // namespace pelko

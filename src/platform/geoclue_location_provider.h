#pragma once
// The device's approximate position from the desktop's location service, GeoClue2, on the system bus. The desktop's
// location agent asks the user itself on the first request, and there is no way to ask it what the user answered
// before, so the answer is kept in our settings: "authorized" once a position arrived, "denied" once the service
// refused access; absent means not determined. No bus or no service is restricted; a request that times out or
// fails otherwise is restricted for the rest of the process (not stored), so the user is not asked again every
// minute. Each request is one-shot at city accuracy: the client starts, takes the first position and stops.
// Main thread.
#include "core/clock.h"
#include "platform/location_provider.h"

#include <QDBusConnection>
#include <QDBusError>
#include <QDBusMessage>
#include <QString>
#include <functional>
#include <memory>

namespace pelko {

class Settings;

class GeoClueLocationProvider : public LocationProvider
{
    Q_OBJECT
public:
    static constexpr auto kService = "org.freedesktop.GeoClue2";
    static constexpr auto kManagerPath = "/org/freedesktop/GeoClue2/Manager";
    static constexpr auto kManagerInterface = "org.freedesktop.GeoClue2.Manager";
    static constexpr auto kClientInterface = "org.freedesktop.GeoClue2.Client";
    static constexpr auto kLocationInterface = "org.freedesktop.GeoClue2.Location";
    static constexpr auto kDesktopId = "pelko";
    // GeoClue's accuracy levels: 4 is city, enough for the weather and no finer.
    static constexpr quint32 kCityAccuracy = 4;
    static constexpr auto kAuthorizationKey = "platform.locationAuthorization";
    static constexpr Milliseconds kTimeout{30000};

    // `bus` is the system bus in the application; tests hand in a bus with a stand-in service. `settings` keeps the
    // answer; none uses the standard settings at each reading. `clock` times the request out; none uses the process
    // clock.
    GeoClueLocationProvider(const QDBusConnection &bus, Settings *settings = nullptr, Clock *clock = nullptr,
                            QObject *parent = nullptr);
    ~GeoClueLocationProvider() override;

    Authorization authorization() const override;
    void requestWhenInUse() override;
    void requestPosition() override;

private Q_SLOTS:
    // The client's LocationUpdated(old, new).
    void locationUpdated(const QDBusMessage &message);

private:
    enum class Outcome { position, denied, failed };
    void start(bool asking);
    void call(const QDBusMessage &message, std::function<void(const QDBusMessage &)> onReply);
    void setClientProperty(const QString &name, const QVariant &value, std::function<void()> next);
    void finish(Outcome outcome, double latitude = 0, double longitude = 0);
    void fail(const QDBusError &error);
    void storeAuthorization(const QString &value);
    Clock &clock() const;
    Settings &settings() const;

    QDBusConnection m_bus;
    Settings *m_settings;
    Clock *m_clock;
    bool m_restricted = false;
    bool m_running = false;
    bool m_asking = false;
    QString m_client;
    std::unique_ptr<ScheduledCall> m_timeout;
};

} // namespace pelko

#pragma once
// The application's clock for views that show the time of day (the Today page's greeting and date line, the
// sidebar's Home entry): `now` changes only when the visible minute changes, so they redraw at most once a minute.
// Once started it wakes at every minute boundary and, on Linux, whenever the administrator sets the clock, the
// time zone changes, the application becomes active or the machine wakes from sleep; each of those ticks and offers
// the weather a refresh.
// One per process; main thread.
#include "core/clock.h"
#include "core/date.h"

#include <QDBusConnection>
#include <QObject>
#include <QString>
#include <functional>
#include <memory>

class QFileSystemWatcher;
class QSocketNotifier;

namespace pelko {

class AppClock : public QObject
{
    Q_OBJECT
public:
    static AppClock &shared();
    // `clock`: tests hand in their own; none uses the process clock.
    explicit AppClock(Clock *clock = nullptr, QObject *parent = nullptr);
    ~AppClock() override;

    Date now() const { return m_now; }
    bool started() const { return m_started; }
    // Replaces now when its year, month, day, hour or minute differs from the clock's; seconds never count.
    void tick();
    // Ticks; the first call also starts the minute loop and the watchers.
    void start();
    // What a trigger does besides ticking: the weather's chance to refresh.
    void setOnRefresh(std::function<void()> refresh) { m_onRefresh = std::move(refresh); }
    // A clock set, zone change or activation: tick and offer the refresh.
    void trigger();
    // How long the minute loop waits now: to the next minute boundary, at least a second.
    Milliseconds nextWait() const;
    // The bus logind announces sleep and wake on (the system bus unless a test hands in another); before start.
    void setSleepBus(const QDBusConnection &bus) { m_sleepBus = bus; }
    static constexpr auto kLoginService = "org.freedesktop.login1";
    static constexpr auto kLoginPath = "/org/freedesktop/login1";
    static constexpr auto kLoginInterface = "org.freedesktop.login1.Manager";

    // The watchers registered by start (the same after any later call).
    int watcherCount() const { return m_watchers; }

Q_SIGNALS:
    void nowChanged();

private Q_SLOTS:
    // logind's PrepareForSleep(start): false is the wake.
    void prepareForSleep(bool start);

private:
    void watchWake();
    Clock &clock() const;
    void scheduleMinute();
    void watchClockSet();
    void watchZone();

    Clock *m_clock;
    Date m_now;
    bool m_started = false;
    int m_watchers = 0;
    std::function<void()> m_onRefresh;
    std::unique_ptr<ScheduledCall> m_minute;
    int m_timerFD = -1;
    QSocketNotifier *m_clockSet = nullptr;
    QFileSystemWatcher *m_zone = nullptr;
    QString m_zoneTarget;
    QDBusConnection m_sleepBus = QDBusConnection::systemBus();
};

} // namespace pelko

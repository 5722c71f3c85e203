/*
 * Publishes the current time in steps of a minute. The minute timer, the application becoming
 * active, a set clock, a changed time zone and the end of a system sleep all lead to trigger(),
 * which ticks and then calls the refresh callback. start() installs these sources once, and a
 * later call only ticks. A source that cannot be set up is skipped without stopping the rest, and
 * m_watchers counts those in place besides the minute timer.
 */
#include "ui/today/app_clock.h"

#include "core/calendar.h"

#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QGuiApplication>
#include <QSocketNotifier>
#include <cmath>
#include <limits>
#include <sys/timerfd.h>
#include <unicode/timezone.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace pelko {

namespace app_clock_detail {

constexpr auto kLocalTime = "/etc/localtime";

// Arms `fd` to fire at the end of time, so that it only ever wakes because the clock was set.
bool armForClockSet(int fd)
{
    itimerspec spec{};
    spec.it_value.tv_sec = std::numeric_limits<time_t>::max() / 2;
    // Cancelling on a clock change works only for an absolute timer on the realtime clock, so both
    // flags are needed together.
    return timerfd_settime(fd, TFD_TIMER_ABSTIME | TFD_TIMER_CANCEL_ON_SET, &spec, nullptr) == 0;
}

} // namespace app_clock_detail

AppClock &AppClock::shared()
{
    // Never deleted, so it stays valid for code that runs during the program's exit.
    static AppClock *clock = new AppClock;
    return *clock;
}

// m_now is read through clock(), which looks at m_clock, so m_clock must stay declared before
// m_now.
AppClock::AppClock(Clock *clock, QObject *parent) : QObject(parent), m_clock(clock), m_now(this->clock().now()) {}

AppClock::~AppClock()
{
    if (m_timerFD >= 0)
        ::close(m_timerFD);
}

Clock &AppClock::clock() const
{
    return m_clock ? *m_clock : Clock::shared();
}

void AppClock::tick()
{
    const Date current = clock().now();
    const Calendar calendar = Calendar::current();
    // Both parts are compared: 10:15 today and 10:15 tomorrow share the minute but not the day.
    // From 10:15:05 to 10:15:50 nothing is emitted and m_now keeps the older value.
    if (calendar.dayNumber(current) == calendar.dayNumber(m_now)
        && calendar.minuteOfDay(current) == calendar.minuteOfDay(m_now))
        return;
    m_now = current;
    Q_EMIT nowChanged();
}

void AppClock::trigger()
{
    // The callback below runs even when tick() finds the same minute, and after m_now is up to
    // date.
    tick();
    if (m_onRefresh)
        m_onRefresh();
}

Milliseconds AppClock::nextWait() const
{
    const double seconds = clock().now().timeIntervalSince1970();
    // The fraction is dropped, so the wait ends on or just after the boundary, not before it: at
    // 125.4 s the second is 5, the wait 55 s, and it ends at 180.4 s. Exactly on a boundary the
    // wait is a full 60 s.
    const int second = int(std::fmod(std::floor(seconds), 60.0));
    return Milliseconds(std::max(1, 60 - second) * 1000);
}

void AppClock::start()
{
    tick();
    if (m_started)
        return;
    m_started = true;
    scheduleMinute();
    // Null without a GUI application; activation is then not followed.
    if (auto *app = qobject_cast<QGuiApplication *>(QCoreApplication::instance())) {
        connect(app, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
            if (state == Qt::ApplicationActive)
                trigger();
        });
        ++m_watchers;
    }
    watchClockSet();
    watchZone();
    watchWake();
}

void AppClock::watchWake()
{
    if (!m_sleepBus.isConnected())
        return;
    // QtDBus finds the slot by its text signature, so renaming prepareForSleep or changing its
    // parameter breaks this without a compile error.
    if (m_sleepBus.connect(QString::fromLatin1(kLoginService), QString::fromLatin1(kLoginPath),
                           QString::fromLatin1(kLoginInterface), u"PrepareForSleep"_s, this,
                           SLOT(prepareForSleep(bool))))
        ++m_watchers;
}

void AppClock::prepareForSleep(bool start)
{
    // The signal comes twice, with true before sleeping and false after waking; only the waking
    // matters.
    if (!start)
        trigger();
}

void AppClock::scheduleMinute()
{
    // Sleeps to the next minute boundary instead of polling; the day change comes from here too.
    m_minute = clock().callAfter(nextWait(), this, [this] {
        trigger();
        // Each wait is computed afresh from the clock, so delays do not add up from minute to
        // minute.
        scheduleMinute();
    });
}

void AppClock::watchClockSet()
{
    // Non-blocking, so the read in the handler cannot hang the main thread.
    m_timerFD = timerfd_create(CLOCK_REALTIME, TFD_NONBLOCK | TFD_CLOEXEC);
    if (m_timerFD < 0 || !app_clock_detail::armForClockSet(m_timerFD))
        return;
    m_clockSet = new QSocketNotifier(m_timerFD, QSocketNotifier::Read, this);
    connect(m_clockSet, &QSocketNotifier::activated, this, [this] {
        // A set clock cancels the timer: the read fails with ECANCELED. Arm it again and tick.
        quint64 expirations = 0;
        (void)::read(m_timerFD, &expirations, sizeof expirations);
        app_clock_detail::armForClockSet(m_timerFD);
        trigger();
    });
    ++m_watchers;
}

void AppClock::watchZone()
{
    // /etc/localtime is replaced (a new link) rather than written: watch the folder as well as the file.
    m_zone = new QFileSystemWatcher(this);
    const QString file = QString::fromLatin1(app_clock_detail::kLocalTime);
    m_zone->addPath(QFileInfo(file).absolutePath());
    if (QFileInfo::exists(file))
        m_zone->addPath(file);
    const auto changed = [this, file] {
        // The watcher drops a file that was removed or replaced, so the new one has to be added
        // again.
        if (QFileInfo::exists(file) && !m_zone->files().contains(file))
            m_zone->addPath(file);
        // ICU keeps its default zone for the whole process, so a change on the host must be
        // carried over before trigger() makes anyone compute dates. adoptDefault takes ownership,
        // hence the release().
        std::unique_ptr<icu::TimeZone> host(icu::TimeZone::detectHostTimeZone());
        if (host) {
            std::unique_ptr<icu::TimeZone> current(icu::TimeZone::createDefault());
            if (!current || *current != *host)
                icu::TimeZone::adoptDefault(host.release());
        }
        trigger();
    };
    connect(m_zone, &QFileSystemWatcher::fileChanged, this, changed);
    connect(m_zone, &QFileSystemWatcher::directoryChanged, this, [this, file, changed](const QString &) {
        // Only a change of the zone link counts, not every file of /etc.
        const QString target = QFileInfo(file).symLinkTarget();
        if (target != m_zoneTarget) {
            m_zoneTarget = target;
            changed();
        }
    });
    // Recorded at the start, so the first unrelated change in the folder is not taken for a new
    // zone.
    m_zoneTarget = QFileInfo(file).symLinkTarget();
    ++m_watchers;
}

} // namespace pelko

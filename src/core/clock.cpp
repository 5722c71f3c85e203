/*
 * Builds sleeps and repeating timers on one primitive, callAfter(), which the system clock serves
 * with a QTimer and the manual clock with a list of entries run from advance(). A sleep arms a
 * timed call and a cancellation callback over one shared state, and the first to fire resumes the
 * coroutine. A repeating timer arms a new single call at each tick. The process-wide clock sits in
 * a slot that starts out with a system clock.
 */
#include "core/clock.h"

#include <QElapsedTimer>
#include <QMutex>
#include <QTimer>
#include <algorithm>
#include <utility>
#include <vector>
#include <time.h>

namespace pelko {

namespace clock_detail {

std::shared_ptr<Clock> &sharedSlot()
{
    static std::shared_ptr<Clock> clock = std::make_shared<SystemClock>();
    return clock;
}

// One suspended sleep. Whichever comes first, the timer or the token, resumes the coroutine; the other is
// disarmed.
struct SleepState : std::enable_shared_from_this<SleepState> {
    std::coroutine_handle<> handle;
    bool done = false;
    bool ranOut = false;
    std::unique_ptr<ScheduledCall> call;
    CancelToken token;
    quint64 cancelId = 0;

    void finish(bool timeRanOut)
    {
        if (done)
            return;
        done = true;
        ranOut = timeRanOut;
        // The resumed coroutine may destroy the awaiter and with it the last other reference to
        // this state, so finish() holds one of its own until it returns.
        auto keepAlive = shared_from_this();
        auto pending = std::move(call);
        // On cancellation the token has already taken the callback out of its map, or never stored
        // it, so just the timer's path has one to remove.
        if (timeRanOut)
            token.removeCallback(cancelId);
        pending.reset();
        std::exchange(handle, {}).resume();
    }
};

struct SleepAwaiter {
    Clock &clock;
    Milliseconds delay;
    CancelToken token;
    std::shared_ptr<SleepState> state = std::make_shared<SleepState>();

    bool await_ready() const { return token.isCancelled(); }
    void await_suspend(std::coroutine_handle<> handle)
    {
        state->handle = handle;
        state->token = token;
        // Both callbacks hold the state weakly. The state owns the call and a copy of the token,
        // so strong references from them would form a cycle.
        std::weak_ptr<SleepState> weak = state;
        state->call = clock.callAfter(delay, nullptr, [weak] {
            if (auto s = weak.lock())
                s->finish(true);
        });
        state->cancelId = token.onCancel([weak] {
            if (auto s = weak.lock())
                s->finish(false);
        });
    }
    bool await_resume() const { return state->ranOut; }
};

class QtScheduledCall final : public ScheduledCall
{
public:
    QtScheduledCall(Milliseconds delay, QObject *context, std::function<void()> callback)
        : m_timer(new QTimer)
    {
        m_timer->setSingleShot(true);
        m_timer->setTimerType(Qt::PreciseTimer);
        // As the receiver, the context decides the thread the callback runs on, and its
        // destruction drops the connection. Without a context the timer is its own receiver.
        QObject::connect(m_timer, &QTimer::timeout, context ? context : m_timer, std::move(callback));
        m_timer->start(std::max<Milliseconds>(delay, Milliseconds(0)));
    }
    ~QtScheduledCall() override { cancel(); }
    void cancel() override
    {
        if (m_timer) {
            m_timer->stop();
            // The timer may be the one whose timeout is running right now.
            m_timer->deleteLater();
            m_timer = nullptr;
        }
    }

private:
    QTimer *m_timer;
};

} // namespace

QCoro::Task<bool> Clock::sleep(Milliseconds delay, CancelToken token)
{
    // A named awaiter: GCC 12 destroys a temporary awaiter of a co_await expression twice, which released the
    // token and the sleep's state once too often and freed them under a task that sleeps again.
    clock_detail::SleepAwaiter awaiter{*this, delay, std::move(token)};
    co_return co_await awaiter;
}

QCoro::Task<bool> Clock::sleepContinuous(Milliseconds delay, CancelToken token)
{
    const Milliseconds due = continuousNow() + delay;
    for (;;) {
        // A delay of 150 s without a suspend is slept as 60, 60 and 30 s. After an hour's suspend
        // during the first wait, the next look finds nothing left and the sleep ends. The time is
        // looked at before the token, so a delay of zero or less yields true even with a cancelled
        // token.
        const Milliseconds left = due - continuousNow();
        if (left <= Milliseconds(0))
            co_return true;
        QCoro::Task<bool> waiting = sleep(std::min(left, kContinuousRecheck), token);
        const bool ranOut = co_await std::move(waiting);
        if (!ranOut)
            co_return false;
    }
}

std::unique_ptr<RepeatingTimer> Clock::repeat(Milliseconds interval, QObject *context, std::function<void()> callback)
{
    return std::make_unique<RepeatingTimer>(*this, interval, context, std::move(callback));
}

Clock &Clock::shared()
{
    return *clock_detail::sharedSlot();
}

void Clock::setShared(std::shared_ptr<Clock> clock)
{
    // A sleep or timer started on the clock being replaced may still be pending (a detached task's wait outlives
    // whoever swapped the clocks); it wakes against the clock it was started on, which therefore stays.
    static std::vector<std::shared_ptr<Clock>> replaced;
    replaced.push_back(std::exchange(clock_detail::sharedSlot(),
                                     clock ? std::move(clock) : std::make_shared<SystemClock>()));
}

// The interval is at least 1 ms: with 0, each call on a manual clock would fall due again at the
// same moment and advance() would never end.
RepeatingTimer::RepeatingTimer(Clock &clock, Milliseconds interval, QObject *context, std::function<void()> callback)
    : m_clock(clock)
    , m_interval(std::max(interval, Milliseconds(1)))
    , m_context(context)
    , m_hasContext(context != nullptr)
    , m_callback(std::move(callback))
{
    schedule();
}

void RepeatingTimer::stop()
{
    // Called from within the callback, this drops the next tick, which schedule() has armed by
    // then.
    m_call.reset();
}

void RepeatingTimer::schedule()
{
    // A QPointer reads null both for a context that died and for one never given; the flag tells
    // them apart, and just the first ends the timer.
    if (m_hasContext && !m_context) {
        m_call.reset();
        return;
    }
    m_call = m_clock.callAfter(m_interval, m_context, [this] {
        // Armed before the callback runs, so that the callback can stop() the timer. In the other
        // order the new call would undo the stop.
        schedule();
        m_callback();
    });
}

Date SystemClock::now() const
{
    return Date::fromDateTime(QDateTime::currentDateTimeUtc());
}

Milliseconds SystemClock::monotonicNow() const
{
    return std::chrono::duration_cast<Milliseconds>(preciseMonotonicNow());
}

std::chrono::nanoseconds SystemClock::preciseMonotonicNow() const
{
    // Started by the first reading, so monotonic time counts from there and not from the start of
    // the process.
    static QElapsedTimer timer = [] {
        QElapsedTimer t;
        t.start();
        return t;
    }();
    return std::chrono::nanoseconds(timer.nsecsElapsed());
}

Milliseconds SystemClock::continuousNow() const
{
    timespec now{};
    if (clock_gettime(CLOCK_BOOTTIME, &now) != 0)
        return monotonicNow();
    return std::chrono::duration_cast<Milliseconds>(std::chrono::seconds(now.tv_sec)
                                                    + std::chrono::nanoseconds(now.tv_nsec));
}

std::unique_ptr<ScheduledCall> SystemClock::callAfter(Milliseconds delay, QObject *context,
                                                      std::function<void()> callback)
{
    return std::make_unique<clock_detail::QtScheduledCall>(delay, context, std::move(callback));
}

struct ManualClock::Entry {
    Milliseconds due;
    quint64 sequence;
    QPointer<QObject> context;
    bool hasContext;
    std::function<void()> callback;
    bool cancelled = false;
};

namespace clock_detail {
class ManualScheduledCall final : public ScheduledCall
{
public:
    explicit ManualScheduledCall(std::weak_ptr<void> entry, std::function<void()> onCancel)
        : m_entry(std::move(entry))
        , m_onCancel(std::move(onCancel))
    {
    }
    ~ManualScheduledCall() override { cancel(); }
    void cancel() override
    {
        // An expired entry has run or been swept out of the clock's list, which leaves nothing to
        // cancel. Clearing m_onCancel makes a second cancel(), such as the destructor's, do
        // nothing.
        if (!m_entry.expired() && m_onCancel)
            m_onCancel();
        m_onCancel = nullptr;
    }

private:
    std::weak_ptr<void> m_entry;
    std::function<void()> m_onCancel;
};
} // namespace

ManualClock::ManualClock(Date start)
    : m_wallBase(start)
{
}

ManualClock::~ManualClock() = default;

Date ManualClock::now() const
{
    return m_wallBase.addingTimeInterval(double(m_wallElapsed.count()) / 1000.0);
}

void ManualClock::setWallTime(Date date)
{
    m_wallBase = date;
    m_wallElapsed = Milliseconds(0);
}

std::unique_ptr<ScheduledCall> ManualClock::callAfter(Milliseconds delay, QObject *context,
                                                      std::function<void()> callback)
{
    auto entry = std::make_shared<Entry>(Entry{m_monotonic + std::max(delay, Milliseconds(0)), ++m_sequence, context,
                                               context != nullptr, std::move(callback)});
    // The list owns the entry and the handle can only mark it. Marked entries stay in the list
    // until advance() sweeps them, so a callback that cancels other calls does not change the list
    // itself.
    m_entries.push_back(entry);
    std::weak_ptr<Entry> weak = entry;
    return std::make_unique<clock_detail::ManualScheduledCall>(entry, [weak] {
        if (auto e = weak.lock())
            e->cancelled = true;
    });
}

void ManualClock::advance(Milliseconds by)
{
    const Milliseconds target = m_monotonic + std::max(by, Milliseconds(0));
    // Wall time moves on by whole milliseconds with monotonic time, so where it ends does not hang on how many calls
    // fall due on the way, and any number of steps lands exactly.
    for (;;) {
        // Each round sweeps and searches afresh, because the callback before it may have added or
        // cancelled calls. With a call due at 10 ms, advance(20) from 0 runs it at 10; if it asks
        // for another after 5 ms, that one runs at 15 within the same advance, and the clock ends
        // at 20.
        std::erase_if(m_entries, [](const auto &e) { return e->cancelled; });
        auto next = std::min_element(m_entries.begin(), m_entries.end(), [](const auto &a, const auto &b) {
            return std::tie(a->due, a->sequence) < std::tie(b->due, b->sequence);
        });
        if (next == m_entries.end() || (*next)->due > target)
            break;
        // This copy keeps the entry alive through its callback, since the erase below drops the
        // list's reference.
        std::shared_ptr<Entry> entry = *next;
        m_entries.erase(next);
        m_wallElapsed += entry->due - m_monotonic;
        m_monotonic = entry->due;
        entry->cancelled = true;
        if (entry->hasContext && !entry->context)
            continue;
        // A call that moves wall time (setWallTime, suspend) is where it goes on from.
        entry->callback();
    }
    // The stretch after the last due call: in the example above 10 ms, then 5 ms, were added on
    // the way, and the last 5 ms are added here.
    m_wallElapsed += target - m_monotonic;
    m_monotonic = target;
}

void ManualClock::suspend(Milliseconds by)
{
    by = std::max(by, Milliseconds(0));
    m_wallElapsed += by;
    m_suspended += by;
}

int ManualClock::pendingCalls() const
{
    // Cancelled entries may still wait in the list for the next sweep, so they are left out of the
    // count.
    return int(std::count_if(m_entries.begin(), m_entries.end(), [](const auto &e) { return !e->cancelled; }));
}

} // namespace pelko

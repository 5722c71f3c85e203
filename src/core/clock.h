#pragma once
// Every "now", timer and sleep whose timing the user can see goes through a Clock: the program uses the real
// clock; tests use ManualClock and advance it, so a 45-second silence is tested in microseconds and never flakes.
#include "core/cancel_token.h"
#include "core/date.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <chrono>
#include <coroutine>
#include <functional>
#include <memory>

namespace pelko {

using Milliseconds = std::chrono::milliseconds;

// A pending single call made by Clock::callAfter. Destroying it cancels the call.
class ScheduledCall
{
public:
    virtual ~ScheduledCall() = default;
    virtual void cancel() = 0;
};

class RepeatingTimer;

class Clock
{
public:
    virtual ~Clock() = default;

    virtual Date now() const = 0;
    // Monotonic time since an arbitrary start; never goes back.
    virtual Milliseconds monotonicNow() const = 0;
    // The same time at the timer's full resolution, for measuring intervals where a millisecond is too coarse
    // (frame times). Clocks without a finer reading give monotonicNow().
    virtual std::chrono::nanoseconds preciseMonotonicNow() const { return monotonicNow(); }
    // Time since an arbitrary start that keeps counting while the computer is suspended, for waits measured in
    // hours or days that a night with the lid closed must shorten. Clocks without one give monotonicNow().
    virtual Milliseconds continuousNow() const { return monotonicNow(); }
    // Calls `callback` once, on the context's thread, after `delay`; never when the context is gone or the
    // returned handle has been destroyed or cancelled.
    [[nodiscard]] virtual std::unique_ptr<ScheduledCall> callAfter(Milliseconds delay, QObject *context,
                                                                    std::function<void()> callback) = 0;

    // Suspends the calling coroutine for `delay`. Yields true when the time ran out, false when the token was
    // cancelled first (then it resumes at once).
    QCoro::Task<bool> sleep(Milliseconds delay, CancelToken token = {});
    // The same, with `delay` measured in continuous time. Timers only see monotonic time, which stands still during
    // a suspend, so the wait looks at the continuous time again at least every kContinuousRecheck: after a resume
    // it ends at most that much later than due.
    QCoro::Task<bool> sleepContinuous(Milliseconds delay, CancelToken token = {});
    static constexpr Milliseconds kContinuousRecheck{60'000};
    // Calls `callback` every `interval` until the timer is destroyed or stopped.
    [[nodiscard]] std::unique_ptr<RepeatingTimer> repeat(Milliseconds interval, QObject *context,
                                                         std::function<void()> callback);

    // The process clock: the real clock unless a test installed another. setShared(nullptr) restores the real one.
    static Clock &shared();
    static void setShared(std::shared_ptr<Clock> clock);
};

class RepeatingTimer
{
public:
    RepeatingTimer(Clock &clock, Milliseconds interval, QObject *context, std::function<void()> callback);
    void stop();
    bool isActive() const { return m_call != nullptr; }

private:
    void schedule();
    Clock &m_clock;
    Milliseconds m_interval;
    QPointer<QObject> m_context;
    bool m_hasContext;
    std::function<void()> m_callback;
    std::unique_ptr<ScheduledCall> m_call;
};

class SystemClock final : public Clock
{
public:
    Date now() const override;
    Milliseconds monotonicNow() const override;
    std::chrono::nanoseconds preciseMonotonicNow() const override;
    // CLOCK_BOOTTIME.
    Milliseconds continuousNow() const override;
    std::unique_ptr<ScheduledCall> callAfter(Milliseconds delay, QObject *context,
                                             std::function<void()> callback) override;
};

// A clock that stands still until the test advances it. Due calls run inside advance(), in order of their due
// time (ties in the order they were made), each with the clock set to its due time.
class ManualClock final : public Clock
{
public:
    explicit ManualClock(Date start = Date::fromReferenceSeconds(800000000.0));
    ~ManualClock() override;

    Date now() const override;
    Milliseconds monotonicNow() const override { return m_monotonic; }
    Milliseconds continuousNow() const override { return m_monotonic + m_suspended; }
    std::unique_ptr<ScheduledCall> callAfter(Milliseconds delay, QObject *context,
                                             std::function<void()> callback) override;

    void advance(Milliseconds by);
    // A suspended computer: wall and continuous time move on, monotonic time and the due calls stand still.
    void suspend(Milliseconds by);
    // Moves wall time only (a user changing the system clock); monotonic time and due calls are unaffected.
    void setWallTime(Date date);
    int pendingCalls() const;

private:
    struct Entry;
    // Wall time is a base plus an exact count of milliseconds since it: adding each step to a double near 8e8 s
    // would round at every step, and after a few thousand steps "120 s later" would no longer read 120 s.
    Date m_wallBase;
    Milliseconds m_wallElapsed{0};
    Milliseconds m_monotonic{0};
    Milliseconds m_suspended{0};
    quint64 m_sequence = 0;
    std::vector<std::shared_ptr<Entry>> m_entries;
};

} // namespace pelko

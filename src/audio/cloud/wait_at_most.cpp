#include "audio/cloud/wait_at_most.h"

#include "audio/cloud/once_flag.h"

#include <QMutex>
#include <coroutine>
#include <memory>

namespace pelko {

namespace wait_at_most_detail {

struct Race {
    // Kept here, at a fixed address, for as long as its coroutine may run: a lambda coroutine reads its
    // captures through the closure.
    std::function<QCoro::Task<>()> operation;
    OnceFlag flag;
    QMutex lock;
    std::coroutine_handle<> waiter;
    std::unique_ptr<ScheduledCall> timer;

    // The first caller resumes the waiter (when it is already suspended); later callers do nothing.
    void end()
    {
        if (!flag.take())
            return;
        std::coroutine_handle<> handle;
        {
            const QMutexLocker locker(&lock);
            handle = std::exchange(waiter, {});
        }
        if (handle)
            handle.resume();
    }
};

QCoro::Task<> runThenEnd(QCoro::Task<> running, std::shared_ptr<Race> race)
{
    co_await std::move(running);
    race->end();
}

struct RaceAwaiter {
    std::shared_ptr<Race> race;
    Clock &clock;
    Milliseconds limit;

    bool await_ready() const { return false; }
    bool await_suspend(std::coroutine_handle<> handle)
    {
        // Either side may end before the waiter is stored; then the caller simply goes on.
        runThenEnd(race->operation(), race);
        if (!race->flag.isTaken()) {
            std::weak_ptr<Race> weak = race;
            race->timer = clock.callAfter(limit, nullptr, [weak] {
                if (auto r = weak.lock())
                    r->end();
            });
        }
        const QMutexLocker locker(&race->lock);
        if (race->flag.isTaken())
            return false;
        race->waiter = handle;
        return true;
    }
    void await_resume() const {}
};

} // namespace wait_at_most_detail

QCoro::Task<> waitAtMost(Milliseconds limit, std::function<QCoro::Task<>()> operation, Clock &clock)
{
    auto race = std::make_shared<wait_at_most_detail::Race>();
    race->operation = std::move(operation);
    co_await wait_at_most_detail::RaceAwaiter{race, clock, limit};
    // Once the caller goes on, the time limit has nothing left to resume.
    race->timer.reset();
}

} // namespace pelko

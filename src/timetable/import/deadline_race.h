#pragma once
// A race of an operation against a deadline on the Clock: two coroutines, the operation and a timer; the first to
// finish decides, the other is cancelled through its token, and the race ends once both have ended. The operation
// is handed its token and must end soon after it is cancelled. Main thread.
#include "core/cancel_token.h"
#include "core/clock.h"
#include "core/detached_task.h"

#include <QCoroTask>
#include <coroutine>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

namespace pelko::TimetableImporter {

namespace deadline_race_detail {

template<typename T>
struct Race {
    std::optional<T> value;
    bool decided = false;
    int running = 2;
    CancelToken operationToken;
    CancelToken timerToken;
    std::coroutine_handle<> waiter;

    void childEnded()
    {
        if (--running == 0 && waiter)
            std::exchange(waiter, {}).resume();
    }
};

template<typename T>
struct BothEnded {
    std::shared_ptr<Race<T>> race;
    bool await_ready() const { return race->running == 0; }
    void await_suspend(std::coroutine_handle<> handle) { race->waiter = handle; }
    void await_resume() const {}
};

template<typename T>
QCoro::Task<> runOperation(std::shared_ptr<Race<T>> race, QCoro::Task<std::optional<T>> task)
{
    std::optional<T> value = co_await std::move(task);
    if (!race->decided) {
        race->decided = true;
        race->value = std::move(value);
        race->timerToken.cancel();
    }
    race->childEnded();
}

template<typename T>
QCoro::Task<> runTimer(std::shared_ptr<Race<T>> race, Clock *clock, Milliseconds limit)
{
    auto sleeping = clock->sleep(limit, race->timerToken);
    co_await std::move(sleeping);
    if (!race->decided) {
        race->decided = true;
        race->operationToken.cancel();
    }
    race->childEnded();
}

} // namespace deadline_race_detail

// The operation's value when it finishes within `limit`, else nothing. Cancelling `cancel` cancels both sides: the
// race then gives nothing unless the operation had already finished.
template<typename T>
QCoro::Task<std::optional<T>> withDeadline(Milliseconds limit,
                                           std::function<QCoro::Task<std::optional<T>>(CancelToken)> operation,
                                           CancelToken cancel = {}, Clock &clock = Clock::shared())
{
    namespace detail = deadline_race_detail;
    auto race = std::make_shared<detail::Race<T>>();
    const quint64 cancelID = cancel.onCancel([weak = std::weak_ptr(race)] {
        if (auto running = weak.lock()) {
            running->timerToken.cancel();
            running->operationToken.cancel();
        }
    });
    runDetached(detail::runTimer<T>(race, &clock, limit));
    runDetached(detail::runOperation<T>(race, operation(race->operationToken)));
    detail::BothEnded<T> ended{race};
    co_await ended;
    cancel.removeCallback(cancelID);
    co_return std::move(race->value);
}

} // namespace pelko::TimetableImporter

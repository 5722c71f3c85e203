#pragma once
// A coroutine that was started and not awaited, kept so that others can cancel it or wait until it has finished.
#include "core/cancel_token.h"
#include "core/clock.h"

#include <QCoroTask>
#include <memory>
#include <optional>

namespace pelko {

class NotesTask
{
public:
    static std::shared_ptr<NotesTask> make() { return std::make_shared<NotesTask>(); }

    // Cancelled by whoever wants the task to end; the task checks it after each suspension.
    CancelToken cancel;

    bool isFinished() const { return m_done.isCancelled(); }
    // The task calls this once at its end.
    void finish() const { m_done.cancel(); }
    // Returns when the task has finished, or when `limit` has gone by first.
    QCoro::Task<> waitFinished(std::optional<Milliseconds> limit = std::nullopt) const
    {
        const CancelToken done = m_done;
        if (limit) {
            co_await Clock::shared().sleep(*limit, done);
            co_return;
        }
        while (!done.isCancelled())
            co_await Clock::shared().sleep(std::chrono::hours(1), done);
    }

private:
    CancelToken m_done;
};

using NotesTaskHandle = std::shared_ptr<NotesTask>;

} // namespace pelko

#pragma once
#include <QCoroTask>

namespace pelko {

// Runs a task to its end without anyone waiting for it. What the task touches must outlive it, or the task must
// check a cancel token after each await.
inline void runDetached(QCoro::Task<> &&task)
{
    [](QCoro::Task<> running) -> QCoro::Task<> { co_await std::move(running); }(std::move(task));
}

} // namespace pelko

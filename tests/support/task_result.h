#pragma once
// Runs a coroutine that may stay suspended across test steps and keeps what it returns, so a test can check
// "not yet" and "returned this" between steps. Keep the runner task alive as long as the result is read.
#include <QCoroTask>
#include <memory>
#include <optional>

namespace pelko::test {

template<typename T>
QCoro::Task<void> keepResult(QCoro::Task<T> task, std::shared_ptr<std::optional<T>> result)
{
    const T value = co_await task;
    *result = value;
}

} // namespace pelko::test

#pragma once
// A value that arrives once, awaited by at most one coroutine on the same thread. Later values are dropped.
#include <coroutine>
#include <optional>
#include <utility>

namespace pelko {

template<typename T>
class Arrival
{
public:
    void set(T value)
    {
        if (m_value)
            return;
        m_value = std::move(value);
        if (auto waiter = std::exchange(m_waiter, {}))
            waiter.resume();
    }
    bool hasArrived() const { return m_value.has_value(); }
    const std::optional<T> &value() const { return m_value; }

    auto operator co_await()
    {
        struct Awaiter {
            Arrival &arrival;
            bool await_ready() const { return arrival.m_value.has_value(); }
            void await_suspend(std::coroutine_handle<> handle) { arrival.m_waiter = handle; }
            T await_resume() const { return *arrival.m_value; }
        };
        return Awaiter{*this};
    }

private:
    std::optional<T> m_value;
    std::coroutine_handle<> m_waiter;
};

} // namespace pelko

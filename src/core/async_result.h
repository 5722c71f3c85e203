#pragma once
// The result of a coroutine that can fail. With GCC 12 and QCoro 0.8 a QCoro::Task<std::expected<T, E>> whose T
// is a class does not compile (std::expected's operator== recurses against the coroutine handle), so such
// coroutines return this wrapper and callers read `.value`.
#include <expected>

namespace pelko {

template<typename T, typename E>
struct AsyncResult {
    std::expected<T, E> value;
};

} // namespace pelko

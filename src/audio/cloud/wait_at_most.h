#pragma once
// Waits for an operation for at most a given time on the Clock. Whichever ends first, the operation or the time,
// resumes the caller; the other changes nothing afterwards. An operation that outlives the limit runs on to its
// end.
#include "core/clock.h"

#include <QCoroTask>
#include <functional>

namespace pelko {

QCoro::Task<> waitAtMost(Milliseconds limit, std::function<QCoro::Task<>()> operation, Clock &clock = Clock::shared());

} // namespace pelko

/*
 * Converts to and from QDateTime through Unix milliseconds, rounding to the nearest one, and reads
 * the current time from the shared clock.
 */
#include "core/date.h"

#include "core/clock.h"

#include <cmath>

namespace pelko {

Date Date::fromDateTime(const QDateTime &dateTime)
{
    return fromUnixSeconds(double(dateTime.toMSecsSinceEpoch()) / 1000.0);
}

Date Date::now()
{
    return Clock::shared().now();
}

QDateTime Date::toDateTime() const
{
    return QDateTime::fromMSecsSinceEpoch(qint64(std::llround(timeIntervalSince1970() * 1000.0)), Qt::UTC);
}

} // namespace pelko

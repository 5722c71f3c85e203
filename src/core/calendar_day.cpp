#include "core/calendar_day.h"

#include <cmath>

namespace pelko::calendar_day {

namespace calendar_day_detail {

constexpr double kSecondsPerDay = 86400.0;
// Every zone's offset from UTC is a whole number of quarter hours.
constexpr double kZoneOffsetStep = 900.0;
// The Julian day number of 1970-01-01, the count Calendar::dayNumber gives.
constexpr qint64 kUnixEpochJulianDay = 2440588;
// Far enough either way for any term; beyond it a value is kept as it came.
constexpr double kLimitSeconds = 1.0e13;

bool usable(Date date)
{
    const double seconds = date.timeIntervalSince1970();
    return std::isfinite(seconds) && std::abs(seconds) < kLimitSeconds;
}

} // namespace calendar_day_detail

Date stored(Date localDay, const Calendar &calendar)
{
    namespace detail = calendar_day_detail;
    if (!detail::usable(localDay) || calendar.startOfDay(localDay) != localDay)
        return localDay;
    const qint64 day = calendar.dayNumber(localDay);
    if (day == 0)
        return localDay;
    return Date::fromUnixSeconds(double(day - detail::kUnixEpochJulianDay) * detail::kSecondsPerDay);
}

Date local(Date stored, const Calendar &calendar)
{
    namespace detail = calendar_day_detail;
    if (!detail::usable(stored))
        return stored;
    const double seconds = stored.timeIntervalSince1970();
    double days = seconds / detail::kSecondsPerDay;
    if (std::floor(days) != days) {
        // Written as this zone's local midnight: that day, as it was meant.
        if (calendar.startOfDay(stored) == stored)
            return stored;
        // Another zone's midnight: the nearest UTC midnight, the earlier one at exactly twelve hours.
        days = std::ceil((seconds - detail::kSecondsPerDay / 2) / detail::kSecondsPerDay);
        const double offset = seconds - days * detail::kSecondsPerDay;
        if (std::fmod(offset, detail::kZoneOffsetStep) != 0.0)
            return stored;
    }
    return calendar.startOfDayNumber(qint64(days) + detail::kUnixEpochJulianDay).value_or(stored);
}

} // namespace pelko::calendar_day

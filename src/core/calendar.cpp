/*
 * Does calendar arithmetic on dates through ICU, in a given calendar and time zone. The date
 * methods get an ICU calendar from make(), set to their date, and read a field from it or move it.
 * make() clones a prototype kept by each thread, so a method may change its copy freely. Failure
 * is told by the result: a field reads as 0, startOfDay() gives back its argument, and methods
 * with an optional result return nothing.
 */
#include "core/calendar.h"

#include "core/icu_text.h"
#include "core/thread_kept.h"

#include <limits>
#include <memory>
#include <unicode/calendar.h>
#include <unicode/timezone.h>

namespace pelko {
namespace calendar_detail {

// The last calendar a thread made. Making one loads its zone and calendar data from ICU's resources, which costs
// many times the arithmetic done with it (the library filter asks for thousands of days per keystroke), so each
// thread keeps one and hands out copies.
struct Prototype {
    QString identifier;
    QString timeZone;
    std::unique_ptr<icu::Calendar> calendar;
};

std::unique_ptr<icu::Calendar> make(const Calendar &calendar, Date date)
{
    static ThreadKept<Prototype> kept;
    Prototype &last = kept.local();
    // Only the latest pair of calendar and zone is kept, so a thread that alternates between two
    // zones builds a new prototype at each change.
    if (!last.calendar || last.identifier != calendar.identifier() || last.timeZone != calendar.timeZoneIdentifier()) {
        UErrorCode status = U_ZERO_ERROR;
        const icu::Locale locale(("@calendar=" + calendar.identifier().toStdString()).c_str());
        // createInstance() takes ownership of the zone, so it must not be deleted here.
        std::unique_ptr<icu::Calendar> made(icu::Calendar::createInstance(
            icu::TimeZone::createTimeZone(toIcuText(calendar.timeZoneIdentifier())), locale, status));
        if (U_FAILURE(status) || !made)
            return nullptr;
        // Replaced only after success, so a failed request leaves the earlier prototype usable.
        last = Prototype{calendar.identifier(), calendar.timeZoneIdentifier(), std::move(made)};
    }
    std::unique_ptr<icu::Calendar> result(last.calendar->clone());
    if (!result)
        return nullptr;
    UErrorCode status = U_ZERO_ERROR;
    // ICU counts milliseconds and Date seconds: 1.5 s becomes 1500, and fromUDate() divides again.
    result->setTime(date.timeIntervalSince1970() * 1000.0, status);
    return result;
}

Date fromUDate(UDate date)
{
    return Date::fromUnixSeconds(date / 1000.0);
}

// A field of the date's local time; 0 when the date lies beyond the calendar.
int32_t field(const Calendar &calendar, Date date, UCalendarDateFields name)
{
    UErrorCode status = U_ZERO_ERROR;
    const auto made = make(calendar, date);
    if (!made)
        return 0;
    const int32_t value = made->get(name, status);
    return U_FAILURE(status) ? 0 : value;
}

std::optional<Date> startOfJulianDay(icu::Calendar &calendar, int32_t day)
{
    UErrorCode status = U_ZERO_ERROR;
    // Drops the fields of the earlier time. Otherwise its hour and minute could carry over; with
    // only the day set, the result is the start of that day.
    calendar.clear();
    calendar.set(UCAL_JULIAN_DAY, day);
    // A zone that skips midnight starts the day at the first valid time after it.
    calendar.setSkippedWallTimeOption(UCAL_WALLTIME_NEXT_VALID);
    const UDate start = calendar.getTime(status);
    if (U_FAILURE(status))
        return std::nullopt;
    return fromUDate(start);
}

std::optional<Date> adding(const Calendar &calendar, UCalendarDateFields name, int amount, Date date)
{
    UErrorCode status = U_ZERO_ERROR;
    const auto made = make(calendar, date);
    if (!made)
        return std::nullopt;
    // ICU keeps the local time and pins a day the target month lacks: 31 January plus one month is
    // the last day of February.
    made->add(name, amount, status);
    const UDate moved = made->getTime(status);
    if (U_FAILURE(status))
        return std::nullopt;
    return fromUDate(moved);
}

} // namespace calendar_detail

Calendar::Calendar(QString identifier, QString timeZoneIdentifier)
    : m_identifier(std::move(identifier)), m_timeZone(std::move(timeZoneIdentifier))
{
}

Calendar Calendar::current()
{
    std::unique_ptr<icu::TimeZone> zone(icu::TimeZone::createDefault());
    icu::UnicodeString id;
    zone->getID(id);
    // The zone's id is copied now, so a Calendar that is kept does not follow a later change of
    // the default zone.
    return Calendar(QStringLiteral("gregorian"), fromIcuText(id));
}

int Calendar::year(Date date) const
{
    UErrorCode status = U_ZERO_ERROR;
    const auto calendar = calendar_detail::make(*this, date);
    // The extended year has no eras: in the Gregorian calendar 1 BC is 0 and 2 BC is -1. So 0 can
    // be a real year as well as a failure.
    return calendar ? calendar->get(UCAL_EXTENDED_YEAR, status) : 0;
}

int Calendar::month(Date date) const
{
    // ICU counts months from 0; the missing month stays 0.
    const auto calendar = calendar_detail::make(*this, date);
    if (!calendar)
        return 0;
    UErrorCode status = U_ZERO_ERROR;
    const int32_t value = calendar->get(UCAL_MONTH, status);
    return U_FAILURE(status) ? 0 : value + 1;
}

int Calendar::dayOfMonth(Date date) const
{
    return calendar_detail::field(*this, date, UCAL_DAY_OF_MONTH);
}

Date Calendar::startOfDay(Date date) const
{
    UErrorCode status = U_ZERO_ERROR;
    const auto calendar = calendar_detail::make(*this, date);
    if (!calendar)
        return date;
    // ICU's Julian day changes at local midnight, not at noon, so it names the local calendar day.
    const int32_t day = calendar->get(UCAL_JULIAN_DAY, status);
    if (U_FAILURE(status))
        return date;
    return calendar_detail::startOfJulianDay(*calendar, day).value_or(date);
}

std::optional<Date> Calendar::startOfDayNumber(qint64 dayNumber) const
{
    // The number is narrowed to 32 bits below; one out of range is refused, as it would otherwise
    // name another day.
    if (dayNumber < std::numeric_limits<int32_t>::min() || dayNumber > std::numeric_limits<int32_t>::max())
        return std::nullopt;
    // The date given here does not matter, since startOfJulianDay() clears it.
    const auto calendar = calendar_detail::make(*this, Date());
    if (!calendar)
        return std::nullopt;
    return calendar_detail::startOfJulianDay(*calendar, int32_t(dayNumber));
}

qint64 Calendar::dayNumber(Date date) const
{
    // The counterpart of startOfDayNumber(). Subtracting two of these numbers gives whole local
    // days, even across a day of 23 or 25 hours.
    return calendar_detail::field(*this, date, UCAL_JULIAN_DAY);
}

int Calendar::weekday(Date date) const
{
    // ICU counts from Sunday as 1 to Saturday as 7, so 0 can only mean failure.
    return calendar_detail::field(*this, date, UCAL_DAY_OF_WEEK);
}

int Calendar::minuteOfDay(Date date) const
{
    const int hour = calendar_detail::field(*this, date, UCAL_HOUR_OF_DAY);
    // Read from the clock, so 14:05 gives 14 * 60 + 5 = 845 even on a day when the clocks changed
    // earlier.
    return hour * 60 + calendar_detail::field(*this, date, UCAL_MINUTE);
}

bool Calendar::isDate(Date date, Date inSameDayAs) const
{
    return startOfDay(date) == startOfDay(inSameDayAs);
}

std::optional<Date> Calendar::addingDays(int days, Date date) const
{
    // Moves by calendar days rather than by 24 hours, so the local time stays the same across a
    // clock change where it exists.
    return calendar_detail::adding(*this, UCAL_DATE, days, date);
}

std::optional<Date> Calendar::addingMonths(int months, Date date) const
{
    return calendar_detail::adding(*this, UCAL_MONTH, months, date);
}

} // namespace pelko

/*
 * Turns instants into calendar days and calendar days back into instants, in a given zone. A day
 * string is parsed into components, proven real by writing it back, set to noon in the zone and
 * only then moved to midnight or to a reminder minute. The calendars are built per call and passed
 * down by reference, and the helpers leave them moved, so the order of calls on one calendar
 * matters. The event methods at the end read the day string for all-day events and fall back to
 * the stored instant when it gives no start.
 */
#include "events/event_days.h"

#include "core/icu_text.h"
#include "events/event_records.h"

#include <QByteArray>
#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <unicode/gregocal.h>
#include <unicode/timezone.h>

namespace pelko {
namespace event_days_detail {

constexpr double kPlausibilityWindow = 136800.0; // 38 hours
constexpr qint64 kReminderMinute = 540;          // 9:00
constexpr qint64 kMinutesPerDay = 1440;
// Leads beyond this many minutes (millions of years) are counted as this many, so no arithmetic overflows.
constexpr qint64 kLeadBound = qint64(1) << 40;

// An identifier ICU does not know does not give null: createTimeZone then returns a zone that
// behaves like GMT. Null means that ICU could not build the calendar itself.
std::unique_ptr<icu::GregorianCalendar> dayCalendar(const QString &zone)
{
    UErrorCode status = U_ZERO_ERROR;
    // The calendar adopts the raw time zone pointer and deletes it, so it must not be freed here.
    auto calendar = std::make_unique<icu::GregorianCalendar>(icu::TimeZone::createTimeZone(toIcuText(zone)),
                                                             icu::Locale("en_US_POSIX"), status);
    if (U_FAILURE(status))
        return nullptr;
    // Leniency does two jobs: noonOf can take a day such as 30 February and roll it over, and ICU
    // honours the skipped wall time option below only on a lenient calendar.
    calendar->setLenient(true);
    calendar->setSkippedWallTimeOption(UCAL_WALLTIME_NEXT_VALID);
    calendar->setRepeatedWallTimeOption(UCAL_WALLTIME_FIRST);
    return calendar;
}

std::unique_ptr<icu::GregorianCalendar> utcCalendar()
{
    return dayCalendar(QStringLiteral("GMT"));
}

std::optional<Date> instant(icu::Calendar &calendar)
{
    // getTime works out the instant from the fields set so far, so an impossible combination shows
    // up here and not in the set calls.
    UErrorCode status = U_ZERO_ERROR;
    const UDate time = calendar.getTime(status);
    if (U_FAILURE(status))
        return std::nullopt;
    return Date::fromUnixSeconds(time / 1000.0);
}

// Points the calendar at the date; false for dates ICU cannot hold.
bool setDate(icu::Calendar &calendar, Date date)
{
    const double millis = date.timeIntervalSince1970() * 1000.0;
    if (!std::isfinite(millis))
        return false;
    UErrorCode status = U_ZERO_ERROR;
    calendar.setTime(millis, status);
    return U_SUCCESS(status);
}

std::optional<Date> noonOf(const DayComponents &components, icu::Calendar &calendar)
{
    // A new calendar holds the current moment. Without the clear, its minutes, seconds and
    // milliseconds would stay in the result.
    calendar.clear();
    calendar.set(UCAL_ERA, components.era);
    calendar.set(UCAL_YEAR, components.year);
    // ICU counts months from 0, so March is 2.
    calendar.set(UCAL_MONTH, components.month - 1);
    calendar.set(UCAL_DATE, components.day);
    calendar.set(UCAL_HOUR_OF_DAY, components.hour);
    return instant(calendar);
}

// The wall time of the calendar's current day; the skipped and repeated choices of the calendar apply.
std::optional<Date> atTimeOfDay(icu::Calendar &calendar, int hour, int minute)
{
    calendar.set(UCAL_HOUR_OF_DAY, hour);
    calendar.set(UCAL_MINUTE, minute);
    // Seconds and milliseconds would otherwise survive from the instant that the calendar was set
    // to.
    calendar.set(UCAL_SECOND, 0);
    calendar.set(UCAL_MILLISECOND, 0);
    return instant(calendar);
}

qint64 floorDiv(qint64 value, qint64 divisor)
{
    // C++ division rounds towards zero, but days before the reference day need rounding down: -900
    // / 1440 is 0 and becomes -1. The divisor must be positive.
    const qint64 quotient = value / divisor;
    return (value % divisor != 0 && value < 0) ? quotient - 1 : quotient;
}

} // namespace event_days_detail

std::optional<QString> dayString(Date date, const QString &zone)
{
    namespace d = event_days_detail;
    const auto calendar = d::dayCalendar(zone);
    if (!calendar || !d::setDate(*calendar, date))
        return std::nullopt;
    UErrorCode status = U_ZERO_ERROR;
    const int32_t era = calendar->get(UCAL_ERA, status);
    const int32_t year = calendar->get(UCAL_YEAR, status);
    const int32_t month = calendar->get(UCAL_MONTH, status) + 1;
    const int32_t day = calendar->get(UCAL_DATE, status);
    // ICU calls do nothing once the status holds a failure, so one check covers the four reads.
    // Era 1 is AD; without that test a year BC would be written as if it were AD.
    if (U_FAILURE(status) || era != 1 || year < 1 || year > 9999)
        return std::nullopt;
    return QStringLiteral("%1-%2-%3")
        .arg(year, 4, 10, QLatin1Char('0'))
        .arg(month, 2, 10, QLatin1Char('0'))
        .arg(day, 2, 10, QLatin1Char('0'));
}

std::optional<DayComponents> dayComponents(const QString &text)
{
    namespace d = event_days_detail;
    const QByteArray bytes = text.toUtf8();
    // The test is on UTF-8 bytes, so digits of other scripts fail: they take several bytes, none
    // of them between '0' and '9'.
    if (bytes.size() != 10 || bytes[4] != '-' || bytes[7] != '-')
        return std::nullopt;
    for (int i : {0, 1, 2, 3, 5, 6, 8, 9}) {
        if (bytes[i] < '0' || bytes[i] > '9')
            return std::nullopt;
    }
    const DayComponents components{.year = bytes.left(4).toInt(), .month = bytes.mid(5, 2).toInt(),
                                   .day = bytes.mid(8, 2).toInt()};
    // The lenient calendar rolls impossible days over into real ones; writing the day back tells them apart.
    const auto calendar = d::utcCalendar();
    // "2025-02-30" rolls over to 2 March, is written back as "2025-03-02" and so differs from the
    // text. Both directions use GMT, so no zone shift can cause a difference.
    const std::optional<Date> noon = calendar ? d::noonOf(components, *calendar) : std::nullopt;
    if (!noon || dayString(*noon, QStringLiteral("GMT")) != text)
        return std::nullopt;
    return components;
}

std::optional<Date> dayStart(const std::optional<QString> &day, Date storedDate, const QString &zone)
{
    namespace d = event_days_detail;
    const std::optional<DayComponents> components = day ? dayComponents(*day) : std::nullopt;
    if (!components)
        return std::nullopt;
    const auto utc = d::utcCalendar();
    const std::optional<Date> utcNoon = utc ? d::noonOf(*components, *utc) : std::nullopt;
    // The distance is measured from noon UTC, whatever the zone. Midnight of 14 March at UTC+8 is
    // 16:00 UTC on 13 March, 20 hours before that noon, and passes. The negated comparison also
    // turns away a distance that is not a number.
    if (!utcNoon || !(std::abs(storedDate.timeIntervalSince(*utcNoon)) <= d::kPlausibilityWindow))
        return std::nullopt;
    return startOfDay(*components, zone);
}

std::optional<Date> startOfDay(const DayComponents &components, const QString &zone)
{
    namespace d = event_days_detail;
    // The components are not checked here, and an impossible day would roll over to a real one.
    // dayStart passes only components that dayComponents has accepted.
    const auto local = d::dayCalendar(zone);
    if (!local || !d::noonOf(components, *local))
        return std::nullopt;
    // The calendar now holds noon of the day; midnight, or the first moment after it where the zone skips it.
    return d::atTimeOfDay(*local, 0, 0);
}

Date allDayReminderDate(Date dayInstant, qint64 leadMinutes, const QString &zone)
{
    namespace d = event_days_detail;
    const qint64 lead = std::clamp(leadMinutes, -d::kLeadBound, d::kLeadBound);
    const qint64 offset = d::kReminderMinute - lead;
    // With a lead of 1440 minutes the offset is 540 - 1440 = -900, which gives day -1 and minute
    // -900 + 1440 = 540, so 9:00 on the day before. A negative lead moves the reminder past 9:00.
    const qint64 days = d::floorDiv(offset, d::kMinutesPerDay);
    const qint64 minuteOfDay = offset - days * d::kMinutesPerDay;
    // Used when the calendar fails. It counts elapsed minutes from the instant, so it gives the
    // wall time only if that instant is midnight and no clock change lies between.
    const Date fallback = dayInstant.addingTimeInterval(double(offset) * 60.0);

    const auto calendar = d::dayCalendar(zone);
    if (!calendar || !d::setDate(*calendar, dayInstant))
        return fallback;
    const Date anchor = d::atTimeOfDay(*calendar, 12, 0).value_or(dayInstant);
    if (!d::setDate(*calendar, anchor))
        return fallback;
    // ICU's add takes an int32_t. The clamped lead keeps the count within about 764 million days,
    // which fits.
    if (days != 0 && days >= std::numeric_limits<int32_t>::min() && days <= std::numeric_limits<int32_t>::max()) {
        UErrorCode status = U_ZERO_ERROR;
        calendar->add(UCAL_DATE, int32_t(days), status);
        // A failed add must not leave a half-moved day behind, so the minute of the day is then
        // applied to the anchor's day.
        if (U_FAILURE(status))
            d::setDate(*calendar, anchor);
    }
    return d::atTimeOfDay(*calendar, int(minuteOfDay / 60), int(minuteOfDay % 60)).value_or(fallback);
}

QString currentTimeZoneID()
{
    // createDefault hands over a copy that the caller owns.
    const std::unique_ptr<icu::TimeZone> zone(icu::TimeZone::createDefault());
    icu::UnicodeString id;
    zone->getID(id);
    return fromIcuText(id);
}

Date ManualEvent::dueDate() const
{
    return dueDate(currentTimeZoneID());
}

Date ManualEvent::dueDate(const QString &zone) const
{
    // Timed and undated events keep their stored instant in any zone; the day string counts only
    // for the rest.
    if (hasTime || undated)
        return date;
    const std::optional<Date> start = dayStart(day, date, zone);
    if (!start)
        return date;
    // With a reminder the event is due at 9:00 of its day, without one at the day's start. The
    // lead plays no part here.
    return remind ? allDayReminderDate(*start, 0, zone) : *start;
}

Date ManualEvent::reminderDate(const QString &zone) const
{
    // For an all-day event the lead counts back from 9:00 in calendar days. Timed and undated
    // events, and those whose day string is refused, take it off the due date as elapsed time.
    if (!hasTime && !undated) {
        if (const std::optional<Date> start = dayStart(day, date, zone))
            return allDayReminderDate(*start, leadMinutes, zone);
    }
    namespace d = event_days_detail;
    const qint64 lead = std::clamp(leadMinutes, -d::kLeadBound, d::kLeadBound);
    return dueDate(zone).addingTimeInterval(-double(lead) * 60.0);
}

} // namespace pelko

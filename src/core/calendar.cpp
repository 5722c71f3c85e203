#include "core/calendar.h"

#include "core/icu_text.h"

#include <memory>
#include <unicode/calendar.h>
#include <unicode/timezone.h>

namespace pelko {
namespace calendar_detail {

std::unique_ptr<icu::Calendar> make(const Calendar &calendar, Date date)
{
    UErrorCode status = U_ZERO_ERROR;
    const icu::Locale locale(("@calendar=" + calendar.identifier().toStdString()).c_str());
    std::unique_ptr<icu::Calendar> result(icu::Calendar::createInstance(
        icu::TimeZone::createTimeZone(toIcuText(calendar.timeZoneIdentifier())), locale, status));
    if (U_FAILURE(status) || !result)
        return nullptr;
    result->setTime(date.timeIntervalSince1970() * 1000.0, status);
    return result;
}

Date fromUDate(UDate date)
{
    return Date::fromUnixSeconds(date / 1000.0);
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
    return Calendar(QStringLiteral("gregorian"), fromIcuText(id));
}

int Calendar::year(Date date) const
{
    UErrorCode status = U_ZERO_ERROR;
    const auto calendar = calendar_detail::make(*this, date);
    return calendar ? calendar->get(UCAL_EXTENDED_YEAR, status) : 0;
}

Date Calendar::startOfDay(Date date) const
{
    UErrorCode status = U_ZERO_ERROR;
    const auto calendar = calendar_detail::make(*this, date);
    if (!calendar)
        return date;
    const int32_t year = calendar->get(UCAL_EXTENDED_YEAR, status);
    const int32_t dayOfYear = calendar->get(UCAL_DAY_OF_YEAR, status);
    calendar->clear();
    calendar->set(UCAL_EXTENDED_YEAR, year);
    calendar->set(UCAL_DAY_OF_YEAR, dayOfYear);
    // A zone that skips midnight starts the day at the first valid time after it.
    calendar->setSkippedWallTimeOption(UCAL_WALLTIME_NEXT_VALID);
    const UDate start = calendar->getTime(status);
    return U_FAILURE(status) ? date : calendar_detail::fromUDate(start);
}

bool Calendar::isDate(Date date, Date inSameDayAs) const
{
    return startOfDay(date) == startOfDay(inSameDayAs);
}

std::optional<Date> Calendar::addingDays(int days, Date date) const
{
    UErrorCode status = U_ZERO_ERROR;
    const auto calendar = calendar_detail::make(*this, date);
    if (!calendar)
        return std::nullopt;
    calendar->add(UCAL_DATE, days, status);
    const UDate moved = calendar->getTime(status);
    if (U_FAILURE(status))
        return std::nullopt;
    return calendar_detail::fromUDate(moved);
}

} // namespace pelko

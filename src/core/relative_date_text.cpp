/*
 * Tries the units from year down to second on an ICU calendar, takes the first that fits at least
 * once between the two moments, and hands its signed count to ICU's relative formatter.
 */
#include "core/relative_date_text.h"

#include "core/date_formatters.h"

#include <cmath>
#include <memory>
#include <unicode/calendar.h>
#include <unicode/reldatefmt.h>

namespace pelko {

QString relativeDateText(Date date, Date now)
{
    UErrorCode status = U_ZERO_ERROR;
    const icu::Locale &locale = appLanguageLocale();
    icu::RelativeDateTimeFormatter formatter(locale, nullptr, UDAT_STYLE_LONG, UDISPCTX_CAPITALIZATION_NONE, status);
    const std::unique_ptr<icu::Calendar> calendar(icu::Calendar::createInstance(locale, status));
    // One check covers both calls above, and it must come before the calendar is used:
    // createInstance() gives null when it fails.
    if (U_FAILURE(status))
        return QString();

    struct Unit {
        UCalendarDateFields field;
        URelativeDateTimeUnit unit;
    };
    static constexpr Unit kUnits[] = {
        {UCAL_YEAR, UDAT_REL_UNIT_YEAR},   {UCAL_MONTH, UDAT_REL_UNIT_MONTH},   {UCAL_WEEK_OF_YEAR, UDAT_REL_UNIT_WEEK},
        {UCAL_DATE, UDAT_REL_UNIT_DAY},    {UCAL_HOUR_OF_DAY, UDAT_REL_UNIT_HOUR}, {UCAL_MINUTE, UDAT_REL_UNIT_MINUTE},
        {UCAL_SECOND, UDAT_REL_UNIT_SECOND},
    };
    // Measured from the earlier moment to the later, so the counts do not go negative; the
    // direction comes back as the sign given to format(). Equal moments count as past.
    const bool past = date.timeIntervalSince(now) <= 0;
    const UDate from = (past ? date : now).timeIntervalSince1970() * 1000.0;
    const UDate to = (past ? now : date).timeIntervalSince1970() * 1000.0;
    // Stands when the two are less than a second apart: 0 seconds.
    Unit chosen = kUnits[std::size(kUnits) - 1];
    int32_t count = 0;
    // For 3 hours 20 minutes ago, year to day give 0, hour gives 3, and -3 hours is formatted.
    for (const Unit &unit : kUnits) {
        // fieldDifference moves the calendar on by whole units and answers how many fitted.
        calendar->setTime(from, status);
        const int32_t whole = calendar->fieldDifference(to, unit.field, status);
        if (U_FAILURE(status))
            return QString();
        if (whole >= 1) {
            chosen = unit;
            count = whole;
            break;
        }
    }
    icu::UnicodeString text;
    formatter.format(past ? -double(count) : double(count), chosen.unit, text, status);
    if (U_FAILURE(status))
        return QString();
    return QString(reinterpret_cast<const QChar *>(text.getBuffer()), text.length());
}

} // namespace pelko

#pragma once
// The day rules of events. An all-day event belongs to a calendar day ("yyyy-MM-dd"), not to an instant, so a
// deadline on 14 March stays on 14 March when the device changes zone, and its reminder rings at a fixed wall
// time of that day. Every rule uses ICU's Gregorian calendar with the POSIX locale in the zone it is given (an
// IANA identifier), converts days at noon, away from midnight and clock changes, and moves skipped wall times to
// the next valid one and repeated ones to their first occurrence. Pure and callable from any thread.
#include "core/date.h"

#include <QString>
#include <optional>

namespace pelko {

// A day read from a day string: always era 1 and hour 12.
struct DayComponents {
    int era = 1;
    int year = 0;
    int month = 0;
    int day = 0;
    int hour = 12;
    bool operator==(const DayComponents &) const = default;
};

// The "yyyy-MM-dd" of the day the instant falls on in the zone; none outside years 1 to 9999.
std::optional<QString> dayString(Date date, const QString &zone);
// None unless the text is exactly ten ASCII bytes "dddd-dd-dd" naming a real day: impossible days (30 February,
// month 13, day 00, year 0000) fail the check that writes the day back.
std::optional<DayComponents> dayComponents(const QString &text);
// The start of the day in the zone; none without a valid day string or when it lies more than 38 hours from the
// event's stored date (the two disagree, and the day string is then not trusted).
std::optional<Date> dayStart(const std::optional<QString> &day, Date storedDate, const QString &zone);
// The first moment of the day in the zone (midnight, or the first moment after a gap that swallows it).
std::optional<Date> startOfDay(const DayComponents &components, const QString &zone);
// 9:00 of the instant's day in the zone, less the lead; whole days are carried by calendar arithmetic from noon,
// so the wall time holds across clock changes.
Date allDayReminderDate(Date dayInstant, qint64 leadMinutes, const QString &zone);

// The identifier of the process's current time zone (ICU's default zone).
QString currentTimeZoneID();

} // namespace pelko

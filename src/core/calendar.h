#pragma once
// A calendar as the date texts and day groupings use it: a calendar system and a time zone, compared by their
// identifiers. Day arithmetic goes through ICU, which gets skipped and repeated local times right.
#include "core/date.h"

#include <QString>
#include <optional>

namespace pelko {

class Calendar
{
public:
    // The Gregorian calendar in the system's time zone.
    static Calendar current();
    Calendar(QString identifier, QString timeZoneIdentifier);

    QString identifier() const { return m_identifier; }
    QString timeZoneIdentifier() const { return m_timeZone; }

    int year(Date date) const;
    // 1 ... 12 in the Gregorian calendar; 0 when the date lies beyond the calendar.
    int month(Date date) const;
    // The day of the month, from 1; 0 when the date lies beyond the calendar.
    int dayOfMonth(Date date) const;
    Date startOfDay(Date date) const;
    bool isDate(Date date, Date inSameDayAs) const;
    // `date` moved by whole days on the calendar (not wrapping components); absent when no such date exists.
    std::optional<Date> addingDays(int days, Date date) const;
    // `date` moved by whole months, the day of month pinned to the last day of a shorter month.
    std::optional<Date> addingMonths(int months, Date date) const;

    // The number of the date's day in one count that runs across months and years (the Julian day of its local
    // date): two of them differ by the calendar days between, whatever clock changes lie in between.
    qint64 dayNumber(Date date) const;
    // The first moment of the day with that number; absent beyond the calendar's range.
    std::optional<Date> startOfDayNumber(qint64 dayNumber) const;
    // 1 = Sunday ... 7 = Saturday.
    int weekday(Date date) const;
    // Hour × 60 + minute of the local time of day.
    int minuteOfDay(Date date) const;

    bool operator==(const Calendar &) const = default;

private:
    QString m_identifier;
    QString m_timeZone;
};

} // namespace pelko

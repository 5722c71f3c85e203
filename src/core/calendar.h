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
    Date startOfDay(Date date) const;
    bool isDate(Date date, Date inSameDayAs) const;
    // `date` moved by whole days on the calendar (not wrapping components); absent when no such date exists.
    std::optional<Date> addingDays(int days, Date date) const;

    bool operator==(const Calendar &) const = default;

private:
    QString m_identifier;
    QString m_timeZone;
};

} // namespace pelko

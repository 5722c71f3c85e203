#pragma once
// Expected instants for the event tests, written at a fixed offset from UTC so that no time-zone rules of the
// code under test go into the expectation.
#include "core/date.h"

#include <QDateTime>
#include <QTimeZone>

namespace pelko::test {

inline Date atOffset(int year, int month, int day, int hour, int minute, int offsetHours)
{
    return Date::fromDateTime(
        QDateTime(QDate(year, month, day), QTime(hour, minute), QTimeZone(offsetHours * 3600)));
}

} // namespace pelko::test

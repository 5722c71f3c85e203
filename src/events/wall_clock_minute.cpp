/*
 * Reduces the day to its local date, then sets the time on it: 545 gives 09:05.
 */
#include "events/wall_clock_minute.h"

#include <QDate>
#include <QDateTime>
#include <QTime>

namespace pelko {

Date atWallClockMinute(Date day, qint64 minutes)
{
    const QDate local = day.toDateTime().toLocalTime().date();
    QDateTime moment;
    if (minutes >= 0 && minutes < 24 * 60)
        moment = QDateTime(local, QTime(int(minutes / 60), int(minutes % 60)), Qt::LocalTime);
    // Minutes outside the day also count from midnight: 1500 gives 01:00 the next day.
    if (!moment.isValid())
        moment = QDateTime(local, QTime(0, 0), Qt::LocalTime).addSecs(minutes * 60);
    return Date::fromDateTime(moment);
}

} // namespace pelko

#pragma once
// The timetable the walks give a signed-in account: a term around the walk's day with classes every day of the
// week, a long bilingual title and an evening class among them, so Today and the events page show the timetable
// card with the day's classes as a student's would.
#include "core/clock.h"
#include "timetable/timetable.h"

#include <QUuid>

namespace pelko::test {

inline Timetable walkTimetable()
{
    using namespace Qt::StringLiterals;
    Timetable timetable;
    timetable.id = QUuid::createUuid();
    timetable.name = u"Spring term"_s;
    const Date now = Clock::shared().now();
    timetable.termStart = now.addingTimeInterval(-14 * 86400.0);
    timetable.termEnd = now.addingTimeInterval(120 * 86400.0);
    timetable.leadMinutes = 10;
    for (int weekday = 1; weekday <= 7; ++weekday) {
        TimetableCourse morning;
        morning.title = u"线性代数 Linear Algebra and Its Applications MATH 2010"_s;
        morning.weekday = weekday;
        morning.start = 8 * 60 + 30;
        morning.end = 10 * 60 + 5;
        morning.location = u"Hall A, Science Building"_s;
        morning.teacher = u"Dr. Lee"_s;
        TimetableCourse evening;
        evening.title = u"Cell Biology"_s;
        evening.weekday = weekday;
        evening.start = 19 * 60;
        evening.end = 20 * 60 + 30;
        evening.location = u"Lab 2"_s;
        timetable.courses.append(morning);
        timetable.courses.append(evening);
    }
    return timetable;
}

} // namespace pelko::test

#pragma once
// One fictional student's week, the data every mock screen of the tutorial shows: two courses, the three
// sentences of the lecture being recorded and their translations, and the texts of weekdays and dates. Built in,
// never read from or written to the user's library; bilingual texts are resolved when a value is built.
#include "core/date.h"

#include <QColor>
#include <QList>
#include <QString>

namespace pelko {

class Calendar;

namespace TutorialDemo {

struct Course {
    QString name;
    QString time;
    QString end;
    QString room;
    // 1 = Sunday … 7 = Saturday.
    QList<int> days;
    QColor tint;
    // Two courses of one name are one course in a list.
    bool operator==(const Course &other) const { return name == other.name; }
};

// The two courses, made anew on each call so their names follow the in-app language.
QList<Course> courses();
// The short weekday names of `days` (1 = Sunday) in the in-app language's locale, joined with " · ". A number
// outside 1…7 is a mistake of the caller: it asserts in debug builds and is left out otherwise.
QString daysText(const QList<int> &days);
// The abbreviated weekday, abbreviated month and day of `date`, in the locale's own order, in the system's zone.
QString dateText(Date date);
// What the lecturer says: always English.
const QList<QString> &spokenLines();
// The same three sentences for the viewer: Spanish when the in-app language is English, else its own language.
QList<QString> translatedLines();

} // namespace TutorialDemo

// Midnight at the start of the next Friday after now, a week ahead on a Friday; now when the calendar finds none.
Date tutorialNextFriday();
Date tutorialNextFriday(Date now, const Calendar &calendar);

} // namespace pelko

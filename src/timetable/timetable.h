#pragma once
// A user's term timetable: a term from one calendar day to another and its weekly classes. The one JSON form of it
// is both what the timetable store keeps (dates as seconds since 2001) and the payload of the account's sync item
// "timetable/<UUID>" (dates as ISO 8601 text); the date coding is the only difference.
//
// The week rules run on the Gregorian calendar of the process's time zone with weeks that begin on Monday: teaching
// week 1 is the Monday-to-Sunday week that holds the term's first day, and days are counted as calendar days, so a
// clock change inside a week moves nothing. Only the calendar day of termStart and termEnd counts.
#include "core/date.h"
#include "core/stored_json.h"
#include "timetable/timetable_calendar.h"
#include "timetable/timetable_course.h"

#include <QJsonValue>
#include <QList>
#include <QString>
#include <QUuid>
#include <optional>

namespace pelko {

struct Timetable {
    // A default term never runs past this many teaching weeks: a term read from elsewhere that ends thousands of
    // years on would otherwise have a class date for every one of its weeks.
    static constexpr qint64 kMaxDefaultWeeks = 1000;

    struct TermDates {
        Date start;
        Date end;
        bool operator==(const TermDates &) const = default;
    };

    qint64 v = 1;
    QUuid id;
    QString name;
    Date termStart;
    // The last day of the term, inclusive.
    Date termEnd;
    QList<TimetableCourse> courses;
    // A TimetableCalendar raw value; any other text is kept and behaves as "none".
    QString calendar = QStringLiteral("none");
    // Alarm lead for exported classes whose course has no alert.
    std::optional<qint64> leadMinutes;

    bool operator==(const Timetable &) const = default;

    TimetableCalendar calendarChoice() const { return TimetableCalendar::of(calendar); }

    // Every key, "leadMinutes" only when present; dates in the given coding.
    JsonObject toJson(JsonDateCoding dates = kStoredDateCoding) const;
    // Nothing when the value is not an object, a term date does not read, or there is no identity. `syncItemID`
    // (the item's UUID, which the sync payload decoder hands over as "pelko.syncItemID") is then the identity and
    // "id" is not read. A "courses" that is not an array of objects reads as no courses.
    static std::optional<Timetable> fromJson(const QJsonValue &value, JsonDateCoding dates = kStoredDateCoding,
                                             std::optional<QUuid> syncItemID = std::nullopt);

    // The Monday 00:00 that begins teaching week 1.
    Date firstWeekStart() const;
    // The teaching week of the date; 0 or less before the term.
    qint64 weekNumber(Date date) const;
    bool isInTerm(Date date) const;
    // The classes that meet on the date's day, by start (equal starts in timetable order).
    QList<TimetableCourse> coursesOn(Date date) const;
    // The start of each day of the term on which the course meets, in week order. A week whose day cannot be
    // formed is left out.
    QList<Date> classDates(const TimetableCourse &course) const;
    // The term proposed for a new timetable begun on `date`: from its day to the day before six months on.
    static TermDates defaultTermDates(Date date);
};

// The weekday's name in the in-app language: 1 = Monday ... 7 = Sunday.
QString weekdayName(int weekday, bool shortName);
// "1-8, 10": numbers sorted, duplicates dropped, runs of consecutive weeks joined. Empty for none.
QString formatWeekList(const std::optional<QList<qint64>> &weeks);
// The weeks of a text such as "1-8，10、12~14" or "第3周", from 1 to 59, ascending; absent (every week) when the
// text names none.
std::optional<QList<qint64>> parseWeekList(const QString &text);

} // namespace pelko

/*
 * Converts a course to and from JSON and answers the questions about its time of day. Reading
 * leans on the defaults of the struct's members: a fresh course is made first, and a field that
 * does not read leaves or restores its default. Times are plain minutes after midnight throughout,
 * so 485 is 08:05.
 */
#include "timetable/timetable_course.h"

#include "core/calendar.h"
#include "model/json_lists.h"
#include "model/stored_object_reader.h"
#include "model/value_hasher.h"

#include <QJsonArray>
#include <QJsonObject>
#include <algorithm>

using namespace Qt::StringLiterals;

namespace pelko {

namespace timetable_course_detail {

QString text(const QJsonObject &object, const QString &key)
{
    const QJsonValue value = object.value(key);
    return value.isString() ? value.toString() : QString();
}

// An array of integers, or nothing: one element of another kind drops the whole list.
std::optional<QList<qint64>> integers(const QJsonValue &value)
{
    // No list means every week to the timetable, so a "weeks" with one bad element reads as every
    // week. An empty array stays an empty list, which matches no week.
    if (!value.isArray())
        return std::nullopt;
    QList<qint64> numbers;
    for (const QJsonValue &element : value.toArray()) {
        const std::optional<qint64> number = exactInteger(element);
        if (!number)
            return std::nullopt;
        numbers.append(*number);
    }
    return numbers;
}

QString clockText(qint64 minutes)
{
    // Both parts are padded to two digits: 485 is 8 hours and 5 minutes, "08:05".
    return QString::asprintf("%02lld:%02lld", minutes / 60, minutes % 60);
}

} // namespace timetable_course_detail

JsonObject TimetableCourse::toJson() const
{
    JsonObject object{{u"id"_s, uuidText(id)},
                      {u"title"_s, title},
                      {u"weekday"_s, weekday},
                      {u"start"_s, start},
                      {u"end"_s, end},
                      {u"location"_s, location},
                      {u"teacher"_s, teacher}};
    // Leaving the key out keeps "every week" apart from an empty list when the course is read
    // back.
    if (weeks)
        object.insert(u"weeks"_s, jsonArray(*weeks));
    object.insertIf(u"color"_s, color);
    object.insertIf(u"alert"_s, alert);
    object.insert(u"code"_s, code);
    return object;
}

std::optional<TimetableCourse> TimetableCourse::fromJson(const QJsonValue &value)
{
    namespace detail = timetable_course_detail;
    if (!value.isObject())
        return std::nullopt;
    const QJsonObject object = value.toObject();
    TimetableCourse course;
    const QJsonValue id = object.value(u"id"_s);
    // Without a readable id the course keeps the random one it was created with, so two reads of
    // such an object give different ids.
    if (const std::optional<QUuid> parsed = id.isString() ? parseUuid(id.toString()) : std::nullopt)
        course.id = *parsed;
    course.title = detail::text(object, u"title"_s);
    if (const std::optional<qint64> weekday = exactInteger(object.value(u"weekday"_s)))
        course.weekday = int(std::clamp<qint64>(*weekday, 1, 7));
    course.start = exactInteger(object.value(u"start"_s)).value_or(course.start);
    course.end = exactInteger(object.value(u"end"_s)).value_or(course.end);
    course.location = detail::text(object, u"location"_s);
    course.teacher = detail::text(object, u"teacher"_s);
    course.weeks = detail::integers(object.value(u"weeks"_s));
    course.color = exactInteger(object.value(u"color"_s));
    course.alert = exactInteger(object.value(u"alert"_s));
    course.code = detail::text(object, u"code"_s);
    return course;
}

bool TimetableCourse::isInSession(Date date) const
{
    const int minutes = Calendar::current().minuteOfDay(date);
    // The end minute is excluded, so of two classes that meet at 540 only the later one is in
    // session then. A course whose end is not after its start never is. Weekday, week and term are
    // not looked at here; coursesOn selects by those.
    return start <= minutes && minutes < end;
}

QString TimetableCourse::timeText() const
{
    return timetable_course_detail::clockText(start) + u" – "_s + timetable_course_detail::clockText(end);
}

size_t qHash(const TimetableCourse &course, size_t seed)
{
    // These are the fields operator== compares. Equal courses must hash equally, so nothing that
    // equality ignores may be added.
    return ValueHasher(seed)
        .add(course.id)
        .add(course.title)
        .add(course.weekday)
        .add(course.start)
        .add(course.end)
        .add(course.location)
        .add(course.teacher)
        .add(course.weeks)
        .add(course.color)
        .add(course.alert)
        .add(course.code)
        .result();
}

} // namespace pelko

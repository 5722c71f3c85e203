/*
 * Turns a model's JSON answer into checked, deduplicated and sorted classes or exams. The array is
 * taken as a whole or not at all; then each object is read by itself, and one that lacks a
 * required field is dropped while the others go on. The small field readers return nothing for a
 * value they cannot use, and their callers decide whether that costs the object or just the field.
 * The code also decides which files the picker offers and which count as calendars. Nothing is
 * kept between calls except compiled patterns.
 */
#include "timetable/import/reply_readers.h"

#include "core/calendar.h"
#include "core/grapheme_text.h"
#include "core/space_trim.h"

#include <QDate>
#include <QFileInfo>
#include <QImageReader>
#include <QJsonArray>
#include <QJsonValue>
#include <QMimeDatabase>
#include <QMimeType>
#include <QRegularExpression>
#include <QSet>
#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace pelko::reply_readers_detail {

constexpr qsizetype kCodeLength = 24;

// A whole decimal integer: an optional sign, then digits only.
std::optional<qint64> decimalInteger(const QString &text)
{
    static const QRegularExpression pattern(u"^[+-]?[0-9]+$"_s);
    if (!pattern.match(text).hasMatch())
        return std::nullopt;
    // The pattern does not bound the length, so a number too large for 64 bits is caught here.
    bool ok = false;
    const qint64 value = text.toLongLong(&ok);
    return ok ? std::optional(value) : std::nullopt;
}

// A JSON number that is a whole number within the integer range.
std::optional<qint64> jsonInteger(const QJsonValue &value)
{
    if (!value.isDouble())
        return std::nullopt;
    const double number = value.toDouble();
    // Up to 9.0e15 a double holds each whole number exactly (2^53 is about 9.007e15), so the
    // conversion below loses nothing. 3.0 gives 3, while 3.5 gives nothing.
    if (!std::isfinite(number) || std::trunc(number) != number || std::abs(number) > 9.0e15)
        return std::nullopt;
    return qint64(number);
}

QString trimmedText(const QJsonValue &value)
{
    return value.isString() ? value.toString().trimmed() : QString();
}

std::optional<QString> optionalText(const QJsonValue &value)
{
    return value.isString() ? std::optional(value.toString()) : std::nullopt;
}

// The midnight that begins the day "yyyy-MM-dd" of the text's first 10 characters, in the current time zone.
std::optional<Date> dayFromText(const QJsonValue &value)
{
    if (!value.isString())
        return std::nullopt;
    const QString text = value.toString();
    if (text.size() < 10)
        return std::nullopt;
    static const QRegularExpression pattern(u"^[0-9]{4}-[0-9]{2}-[0-9]{2}$"_s);
    // Whatever follows the tenth character is ignored, so "2025-03-14T08:00" gives 14 March 2025.
    const QString day = text.left(10);
    if (!pattern.match(day).hasMatch())
        return std::nullopt;
    // The pattern lets 2025-02-30 through; the validity check on the date refuses it.
    const QDate date = QDate::fromString(day, u"yyyy-MM-dd"_s);
    if (!date.isValid())
        return std::nullopt;
    return Calendar::current().startOfDayNumber(date.toJulianDay());
}

// Keeps the week numbers 1 to 59, each once and in ascending order, from numbers or numeric
// strings: [3, "1", 3, 60] gives 1, 3. A list with no usable week gives nothing, the same as no
// list.
std::optional<QList<qint64>> weeks(const QJsonValue &value)
{
    if (!value.isArray())
        return std::nullopt;
    QList<qint64> result;
    for (const QJsonValue &element : value.toArray()) {
        std::optional<qint64> week = jsonInteger(element);
        if (!week && element.isString())
            week = decimalInteger(element.toString());
        if (week && *week >= 1 && *week <= 59 && !result.contains(*week))
            result.append(*week);
    }
    if (result.isEmpty())
        return std::nullopt;
    std::sort(result.begin(), result.end());
    return result;
}

// Runs of white space, line breaks included, become one space and the ends are dropped before the
// cut, so the limit is not spent on padding.
QString code(const QJsonValue &value)
{
    if (!value.isString())
        return {};
    const QStringList pieces = value.toString().split(QRegularExpression(u"\\s+"_s), Qt::SkipEmptyParts);
    return graphemePrefix(pieces.join(u' '), kCodeLength);
}

// Title, weekday and both times are required, and failing any of them drops the class. Weeks,
// location, teacher and code are optional and stay empty when unusable.
std::optional<TimetableCourse> course(const QJsonObject &object)
{
    const QString title = trimmedText(object.value(u"title"_s));
    if (title.isEmpty())
        return std::nullopt;
    const QJsonValue weekdayValue = object.value(u"weekday"_s);
    // The weekday may come as 3 or as "3"; a name such as "Monday" is not understood and drops the
    // class.
    std::optional<qint64> weekday = jsonInteger(weekdayValue);
    if (!weekday && weekdayValue.isString())
        weekday = decimalInteger(weekdayValue.toString());
    if (!weekday || *weekday < 1 || *weekday > 7)
        return std::nullopt;
    const std::optional<int> start = TimetableImporter::minutesFromTime(optionalText(object.value(u"start"_s)));
    const std::optional<int> end = TimetableImporter::minutesFromTime(optionalText(object.value(u"end"_s)));
    // The end must be later on the same day, so 22:00 to 00:30 is refused, as is a class of no
    // length.
    if (!start || !end || *start >= *end)
        return std::nullopt;

    TimetableCourse course;
    course.title = title;
    course.weekday = int(*weekday);
    course.start = *start;
    course.end = *end;
    course.weeks = weeks(object.value(u"weeks"_s));
    course.location = trimmedText(object.value(u"location"_s));
    course.teacher = trimmedText(object.value(u"teacher"_s));
    course.code = code(object.value(u"code"_s));
    return course;
}

// The value under `key` when it is a list of objects only.
std::optional<QList<QJsonObject>> objectList(const QJsonObject &reply, const QString &key)
{
    const QJsonValue value = reply.value(key);
    if (!value.isArray())
        return std::nullopt;
    QList<QJsonObject> objects;
    for (const QJsonValue &element : value.toArray()) {
        // One element that is no object rejects the whole list, unlike an object with bad fields,
        // which costs just itself.
        if (!element.isObject())
            return std::nullopt;
        objects.append(element.toObject());
    }
    return objects;
}

} // namespace pelko::reply_readers_detail

namespace pelko::TimetableImporter {

std::expected<Result, ImportError> coursesFromReply(const QJsonObject &reply)
{
    namespace detail = reply_readers_detail;
    QList<TimetableCourse> courses;
    // A missing or malformed list is read as an empty one and so ends in nothingFound below.
    for (const QJsonObject &object : detail::objectList(reply, u"courses"_s).value_or(QList<QJsonObject>())) {
        if (std::optional<TimetableCourse> course = detail::course(object))
            courses.append(*course);
    }
    if (courses.isEmpty())
        return std::unexpected(ImportError::nothingFound);
    Result result;
    result.courses = uniqueSortedCourses(courses);
    // The term dates are read apart from each other and from the classes; an unreadable one leaves
    // its field empty and does not fail the result.
    result.termStart = detail::dayFromText(reply.value(u"termStart"_s));
    result.termEnd = detail::dayFromText(reply.value(u"termEnd"_s));
    result.usedAI = true;
    return result;
}

std::optional<int> minutesFromTime(const std::optional<QString> &text)
{
    if (!text)
        return std::nullopt;
    static const QRegularExpression separators(u"[:：.]"_s);
    QList<qint64> numbers;
    // The first two whole numbers are taken as hour and minute: "9.40" gives 580, and "08:00:00"
    // loses its seconds and gives 480. One number alone, as in "8", is not a time.
    for (const QString &piece : text->split(separators, Qt::SkipEmptyParts)) {
        if (const std::optional<qint64> number = reply_readers_detail::decimalInteger(trimmedOfSpaces(piece)))
            numbers.append(*number);
    }
    if (numbers.size() < 2)
        return std::nullopt;
    const qint64 hour = numbers[0];
    const qint64 minute = numbers[1];
    // Results therefore run from 0 to 1439, and "24:00" is refused.
    if (hour < 0 || hour > 23 || minute < 0 || minute > 59)
        return std::nullopt;
    return int(hour * 60 + minute);
}

QList<TimetableCourse> uniqueSortedCourses(const QList<TimetableCourse> &courses)
{
    QSet<QString> seen;
    QList<TimetableCourse> result;
    for (const TimetableCourse &course : courses) {
        // The first of several equal entries wins with its own weeks, location and teacher; those
        // of later ones are not merged in.
        const QString key = course.title.toLower() + u'|' + QString::number(course.weekday) + u'|'
                            + QString::number(course.start) + u'|' + QString::number(course.end);
        if (seen.contains(key))
            continue;
        seen.insert(key);
        result.append(course);
    }
    sortCourses(result);
    return result;
}

QList<ExamItem> examItems(const QJsonObject &reply)
{
    namespace detail = reply_readers_detail;
    QList<ExamItem> items;
    QSet<QString> seen;
    for (const QJsonObject &object : detail::objectList(reply, u"exams"_s).value_or(QList<QJsonObject>())) {
        ExamItem item;
        item.title = detail::trimmedText(object.value(u"title"_s));
        if (item.title.isEmpty())
            continue;
        const std::optional<Date> day = detail::dayFromText(object.value(u"date"_s));
        if (!day)
            continue;
        item.day = *day;
        item.start = minutesFromTime(detail::optionalText(object.value(u"start"_s)));
        item.end = minutesFromTime(detail::optionalText(object.value(u"end"_s)));
        // An end without a start, or one not after its start, is cleared and the exam kept, since
        // a title and a day suffice. 10:00 to 09:00 becomes 10:00 with no end.
        if (!item.start || (item.end && *item.end <= *item.start))
            item.end.reset();
        // The end is not in the key, so the same title, day and start with another end is a repeat
        // and is skipped. The -1 keeps an exam without a start apart from one at midnight, which
        // is 0.
        const QString key = item.title.toLower() + u'|' + QString::number(day->timeIntervalSince1970(), 'f', 3)
                            + u'|' + QString::number(item.start.value_or(-1));
        if (seen.contains(key))
            continue;
        seen.insert(key);
        item.location = detail::trimmedText(object.value(u"location"_s));
        item.notes = detail::trimmedText(object.value(u"notes"_s));
        items.append(item);
    }
    sortExams(items);
    return items;
}

void sortCourses(QList<TimetableCourse> &courses)
{
    std::stable_sort(courses.begin(), courses.end(), [](const TimetableCourse &a, const TimetableCourse &b) {
        return a.weekday != b.weekday ? a.weekday < b.weekday : a.start < b.start;
    });
}

void sortExams(QList<ExamItem> &exams)
{
    std::stable_sort(exams.begin(), exams.end(), [](const ExamItem &a, const ExamItem &b) {
        if (a.day != b.day)
            return a.day < b.day;
        return a.start.value_or(0) < b.start.value_or(0);
    });
}

QString ContentType::nameFilter() const
{
    return patterns.join(u' ');
}

QList<ContentType> allowedContentTypes()
{
    const QMimeDatabase database;
    ContentType images;
    // What Qt can read depends on its image plugins, so the types and formats are asked for at run
    // time.
    for (const QByteArray &type : QImageReader::supportedMimeTypes())
        images.mimeTypes.append(QString::fromLatin1(type));
    for (const QByteArray &format : QImageReader::supportedImageFormats())
        images.patterns.append(u"*."_s + QString::fromLatin1(format));
    QList<ContentType> types{images};
    // A type unknown to the database still gets its entry, but without patterns.
    for (const QString &name : {u"application/pdf"_s, u"text/calendar"_s}) {
        const QMimeType type = database.mimeTypeForName(name);
        types.append(ContentType{{name}, type.isValid() ? type.globPatterns() : QStringList()});
    }
    // The type found here can be text/calendar again; the entry is added all the same, with *.ics
    // as its sole pattern.
    const QMimeType ics = database.mimeTypeForFile(u"timetable.ics"_s, QMimeDatabase::MatchExtension);
    if (ics.isValid() && !ics.isDefault())
        types.append(ContentType{{ics.name()}, {u"*.ics"_s}});
    return types;
}

bool isCalendarFile(const QString &path)
{
    const QString extension = QFileInfo(path).suffix().toLower();
    if (extension == u"ics" || extension == u"ical" || extension == u"ifb")
        return true;
    // No calendar type has a long or odd extension; the type database is asked only of a plausible one (it crashed
    // on the extension of a path of 200,000 quotes and NUL bytes).
    constexpr qsizetype kLongestExtension = 16;
    if (extension.isEmpty() || extension.size() > kLongestExtension
        || !std::ranges::all_of(extension, [](QChar c) { return c.isLetterOrNumber() || c == u'-' || c == u'_'; }))
        return false;
    // The extension is put after a fixed name and matched by extension alone, so the content of
    // the file plays no part.
    const QMimeType type = QMimeDatabase().mimeTypeForFile(u"file."_s + extension, QMimeDatabase::MatchExtension);
    return type.isValid() && !type.isDefault() && type.inherits(u"text/calendar"_s);
}

} // namespace pelko::TimetableImporter

/*
 * Moves a timetable between its JSON form and memory, and does the arithmetic between dates and
 * teaching weeks. That arithmetic rests on the Monday that opens week 1: weekNumber counts whole
 * days from it and floors them into weeks, while classDates goes the other way, from week and
 * weekday to a day number. Dates outside the term are dropped in both directions, since the first
 * and last week can reach past it. The week-list functions at the end turn the same week numbers
 * into text and back.
 */
#include "timetable/timetable.h"

#include "core/calendar.h"
#include "core/calendar_day.h"
#include "core/date_formatters.h"
#include "core/icu_text.h"
#include "model/lenient_json.h"
#include "model/stored_object_reader.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QStringList>
#include <algorithm>
#include <limits>
#include <set>
#include <unicode/dtfmtsym.h>

using namespace Qt::StringLiterals;

namespace pelko {

namespace timetable_detail {

// Floor division, so days -1 ... -7 before week 1 fall in week 0.
qint64 floorDiv(qint64 value, qint64 divisor)
{
    // C++ division truncates toward zero, so a nonzero remainder with differing signs needs one
    // less: -1 / 7 gives 0 and becomes -1, while -7 / 7 is exact and stays -1.
    const qint64 quotient = value / divisor;
    return (value % divisor != 0 && (value < 0) != (divisor < 0)) ? quotient - 1 : quotient;
}

// The day number `weeks` weeks and `days` days after `first`; nothing when it does not fit.
std::optional<qint64> dayAfter(qint64 first, qint64 weeks, qint64 days)
{
    // Week numbers come from stored data and can be any 64-bit integer, hence a check on each
    // step. Two weeks and two days on, the Wednesday of week 3, is an offset of 16.
    qint64 offset = 0;
    if (__builtin_mul_overflow(weeks, qint64(7), &offset) || __builtin_add_overflow(offset, days, &offset)
        || __builtin_add_overflow(first, offset, &offset))
        return std::nullopt;
    return offset;
}

} // namespace timetable_detail

JsonObject Timetable::toJson(JsonDateCoding dates) const
{
    JsonArray courseArray;
    courseArray.reserve(courses.size());
    for (const TimetableCourse &course : courses)
        courseArray.push_back(course.toJson());
    JsonObject object{{u"v"_s, v},
                      {u"id"_s, uuidText(id)},
                      {u"name"_s, name},
                      {u"termStart"_s, dates.write(calendar_day::stored(termStart))},
                      {u"termEnd"_s, dates.write(calendar_day::stored(termEnd))},
                      {u"courses"_s, std::move(courseArray)},
                      {u"calendar"_s, calendar}};
    object.insertIf(u"leadMinutes"_s, leadMinutes);
    return object;
}

std::optional<Timetable> Timetable::fromJson(const QJsonValue &value, JsonDateCoding dates,
                                             std::optional<QUuid> syncItemID)
{
    if (!value.isObject())
        return std::nullopt;
    const QJsonObject object = value.toObject();
    Timetable timetable;
    // A missing or non-integer version counts as 1.
    timetable.v = exactInteger(object.value(u"v"_s)).value_or(1);
    if (syncItemID) {
        timetable.id = *syncItemID;
    } else {
        const QJsonValue id = object.value(u"id"_s);
        const std::optional<QUuid> parsed = id.isString() ? parseUuid(id.toString()) : std::nullopt;
        // The id names the timetable in change reports, so one without a readable id is refused
        // rather than given a new one, unlike a course.
        if (!parsed)
            return std::nullopt;
        timetable.id = *parsed;
    }
    const QJsonValue name = object.value(u"name"_s);
    timetable.name = name.isString() ? name.toString() : QString();
    const std::optional<Date> termStart = dates.read(object.value(u"termStart"_s));
    const std::optional<Date> termEnd = dates.read(object.value(u"termEnd"_s));
    if (!termStart || !termEnd)
        return std::nullopt;
    timetable.termStart = calendar_day::local(*termStart);
    timetable.termEnd = calendar_day::local(*termEnd);
    // The list reads whole or not at all: one element that is no object leaves no courses.
    const QJsonValue courses = object.value(u"courses"_s);
    if (courses.isArray()) {
        if (auto decoded = decodeStoredArray<TimetableCourse>(courses.toArray()))
            timetable.courses = std::move(*decoded);
    }
    const QJsonValue calendar = object.value(u"calendar"_s);
    // Otherwise the member's default "none" stays.
    if (calendar.isString())
        timetable.calendar = calendar.toString();
    timetable.leadMinutes = exactInteger(object.value(u"leadMinutes"_s));
    return timetable;
}

Date Timetable::firstWeekStart() const
{
    const Calendar calendar = Calendar::current();
    const Date termDay = calendar.startOfDay(termStart);
    // Monday (2 in the calendar's count from Sunday) begins the week.
    const int daysSinceMonday = (calendar.weekday(termDay) + 5) % 7;
    // Stepping back in day numbers rather than seconds keeps the result at a day's start across a
    // clock change. A term beginning on a Wednesday (4) goes back (4 + 5) % 7 = 2 days, one
    // beginning on a Sunday (1) goes back 6.
    return calendar.startOfDayNumber(calendar.dayNumber(termDay) - daysSinceMonday).value_or(termDay);
}

qint64 Timetable::weekNumber(Date date) const
{
    const Calendar calendar = Calendar::current();
    const qint64 days = calendar.dayNumber(date) - calendar.dayNumber(firstWeekStart());
    // Day 0 to 6 after the Monday is week 1 and day 7 opens week 2; the Sunday before it is day
    // -1, floored to -1, so week 0.
    return timetable_detail::floorDiv(days, 7) + 1;
}

bool Timetable::isInTerm(Date date) const
{
    const Calendar calendar = Calendar::current();
    const Date day = calendar.startOfDay(date);
    // Both ends are compared as starts of days, so an evening on the last day still counts as in
    // term.
    return calendar.startOfDay(termStart) <= day && day <= calendar.startOfDay(termEnd);
}

QList<TimetableCourse> Timetable::coursesOn(Date date) const
{
    // The week number alone would not do: when the term begins on a Wednesday, the Monday and
    // Tuesday before it also have week number 1.
    if (!isInTerm(date))
        return {};
    const qint64 week = weekNumber(date);
    // The calendar counts Sunday 1 ... Saturday 7; courses count Monday 1 ... Sunday 7.
    const int calendarWeekday = Calendar::current().weekday(date);
    const int weekday = calendarWeekday == 1 ? 7 : calendarWeekday - 1;
    QList<TimetableCourse> meeting;
    for (const TimetableCourse &course : courses) {
        // An absent list matches every week, but a list that is present and empty matches none.
        if (course.weekday == weekday && (!course.weeks || course.weeks->contains(week)))
            meeting.append(course);
    }
    std::stable_sort(meeting.begin(), meeting.end(),
                     [](const TimetableCourse &a, const TimetableCourse &b) { return a.start < b.start; });
    return meeting;
}

QList<Date> Timetable::classDates(const TimetableCourse &course) const
{
    const Calendar calendar = Calendar::current();
    QList<qint64> weeks;
    if (course.weeks) {
        weeks = *course.weeks;
    } else {
        // The lower bound keeps week 1 in the list even when the term ends before it starts; the
        // date check below then decides.
        const qint64 last = std::clamp<qint64>(weekNumber(termEnd), 1, kMaxDefaultWeeks);
        for (qint64 week = 1; week <= last; ++week)
            weeks.append(week);
    }
    // The dates are appended in list order, so sorting here is what puts them in week order.
    std::sort(weeks.begin(), weeks.end());
    const qint64 firstDay = calendar.dayNumber(firstWeekStart());
    const Date from = calendar.startOfDay(termStart);
    const Date to = calendar.startOfDay(termEnd);
    QList<Date> dates;
    for (const qint64 week : weeks) {
        // Subtracting 1 from the smallest value would overflow, before dayAfter could check
        // anything.
        if (week == std::numeric_limits<qint64>::min())
            continue;
        const std::optional<qint64> day = timetable_detail::dayAfter(firstDay, week - 1, qint64(course.weekday) - 1);
        const std::optional<Date> date = day ? calendar.startOfDayNumber(*day) : std::nullopt;
        // Cuts the days of the first and last week that lie outside the term, and any week number
        // of 0 or less, whose days all precede the term.
        if (date && from <= *date && *date <= to)
            dates.append(*date);
    }
    return dates;
}

Timetable::TermDates Timetable::defaultTermDates(Date date)
{
    const Calendar calendar = Calendar::current();
    const Date start = calendar.startOfDay(date);
    const Date sixMonthsOn = calendar.addingMonths(6, start).value_or(start);
    // The end is inclusive, hence one day less: a term begun on 10 March runs to 9 September.
    return {start, calendar.addingDays(-1, sixMonthsOn).value_or(sixMonthsOn)};
}

QString weekdayName(int weekday, bool shortName)
{
    UErrorCode status = U_ZERO_ERROR;
    const icu::DateFormatSymbols symbols(appLanguageLocale(), "gregorian", status);
    if (U_FAILURE(status))
        return {};
    int32_t count = 0;
    const auto width = shortName ? icu::DateFormatSymbols::ABBREVIATED : icu::DateFormatSymbols::WIDE;
    const icu::UnicodeString *names = symbols.getWeekdays(count, icu::DateFormatSymbols::FORMAT, width);
    // ICU's list starts with an empty entry, then Sunday; weekday 7 (Sunday) wraps to it.
    const int index = (weekday % 7 + 7) % 7 + 1;
    return index < count ? fromIcuText(names[index]) : QString();
}

QString formatWeekList(const std::optional<QList<qint64>> &weeks)
{
    if (!weeks || weeks->isEmpty())
        return {};
    const std::set<qint64> sorted(weeks->cbegin(), weeks->cend());
    QStringList runs;
    auto it = sorted.cbegin();
    while (it != sorted.cend()) {
        const qint64 first = *it;
        qint64 last = first;
        // Comparing *it - 1 with last, not *it with last + 1, cannot overflow: *it has a smaller
        // element before it, so it is never the minimum. Weeks 1, 2, 3, 10 give "1-3, 10".
        for (++it; it != sorted.cend() && *it - 1 == last; ++it)
            last = *it;
        runs.append(first == last ? QString::number(first) : QString::number(first) + u'-' + QString::number(last));
    }
    return runs.join(u", "_s);
}

std::optional<QList<qint64>> parseWeekList(const QString &text)
{
    constexpr qint64 kLastWeek = 59;
    QString normalized = text;
    normalized.replace(u'，', u',').replace(u'、', u',');
    // After both replacements "1-8，10、12~14" is "1-8,10,12-14", so the loops need only split on
    // one comma and one dash.
    normalized.replace(u'–', u'-').replace(u'—', u'-').replace(u'~', u'-');
    std::set<qint64> weeks;
    for (const QString &piece : normalized.split(u',', Qt::SkipEmptyParts)) {
        QList<qint64> numbers;
        for (const QString &part : piece.split(u'-', Qt::SkipEmptyParts)) {
            // A part that yields no number is skipped, so a piece with a dash but one number
            // counts as a single week.
            if (const std::optional<qint64> number = intFromDigits(part))
                numbers.append(*number);
        }
        if (numbers.size() == 1 && numbers[0] >= 1 && numbers[0] <= kLastWeek) {
            weeks.insert(numbers[0]);
        } else if (numbers.size() == 2 && numbers[0] >= 1 && numbers[1] <= kLastWeek && numbers[1] >= numbers[0]) {
            // Reached only with both ends in range and in order, which bounds the loop. A piece
            // such as "50-60", "8-3" or "1-3-5" adds nothing; it is not clipped.
            for (qint64 week = numbers[0]; week <= numbers[1]; ++week)
                weeks.insert(week);
        }
    }
    if (weeks.empty())
        return std::nullopt;
    return QList<qint64>(weeks.cbegin(), weeks.cend());
}

} // namespace pelko

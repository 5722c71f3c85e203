// The upcoming items of the home hint, the day key, and the texts written for the language model from the user's
// events and timetable.
#include "ai/summary_prompt_text.h"
#include "core/calendar.h"
#include "core/stored_json.h"
#include "events/event_hint.h"
#include "events/timetable_context.h"
#include "timetable/timetable.h"
#include "timetable/timetable_store.h"

#include <algorithm>
#include <array>
#include <unicode/smpdtfmt.h>

using namespace Qt::StringLiterals;

namespace pelko {

namespace event_hint_context_detail {

// Both bounds count whole calendar days from today and are inclusive: an item due three days ago
// (daysLeft -3) is still offered, one due four days ago is not, and seven days ahead is the last
// day taken.
constexpr qint64 kOverdueDays = 3;
constexpr qint64 kAheadDays = 7;

// When no formatter can be had the result is an empty text, so a day key built on this turns out
// blank instead of stopping its caller.
QString formatted(QStringView pattern, Date date)
{
    const auto formatter = promptDateFormatter(pattern);
    return formatter ? promptDateText(*formatter, date) : QString();
}

// Weekdays run from 1 for Monday to 7 for Sunday. The clamp keeps the index inside the array: 0
// reads as Mon and 9 as Sun.
QString shortWeekday(int weekday)
{
    static const std::array<QString, 7> names{u"Mon"_s, u"Tue"_s, u"Wed"_s, u"Thu"_s, u"Fri"_s, u"Sat"_s, u"Sun"_s};
    return names[std::clamp(weekday, 1, 7) - 1];
}

} // namespace event_hint_context_detail

QList<EventHint::Item> EventHint::items(const QList<StudyEvent> &rows, const QSet<QString> &done, Date now)
{
    namespace d = event_hint_context_detail;
    const Calendar calendar = Calendar::current();
    const qint64 today = calendar.dayNumber(now);
    QList<Item> result;
    for (const StudyEvent &row : rows) {
        if (done.contains(row.id) || !row.due)
            continue;
        // Subtracting day numbers counts calendar days, not hours: at 23:00 tonight, something due
        // at 01:00 tomorrow is one day away. Overdue items come out negative.
        const qint64 daysLeft = calendar.dayNumber(*row.due) - today;
        if (daysLeft >= -d::kOverdueDays && daysLeft <= d::kAheadDays)
            result.append(Item{row, *row.due, daysLeft});
    }
    // Soonest first, the longest overdue at the head; items due at the same instant keep the order
    // of the rows.
    std::stable_sort(result.begin(), result.end(), [](const Item &a, const Item &b) { return a.due < b.due; });
    return result;
}

QString EventHint::dayKey(Date date)
{
    return event_hint_context_detail::formatted(u"yyyy-MM-dd", date);
}

// The list is cut, not sorted, here: the first kContextItems entries are written as passed, so the
// caller's order decides which items survive.
QString EventHint::contextJSON(const QList<Item> &items, Date now)
{
    namespace d = event_hint_context_detail;
    const auto weekday = promptDateFormatter(u"EEEE");
    const auto clock = promptDateFormatter(u"HH:mm");
    // An empty object keeps the result valid JSON when the date texts cannot be made.
    if (!weekday || !clock)
        return u"{}"_s;
    JsonArray list;
    for (qsizetype i = 0; i < std::min(items.size(), kContextItems); ++i) {
        const Item &item = items[i];
        JsonObject object;
        object.insert(u"id"_s, item.event.id)
            .insert(u"title"_s, item.event.task)
            .insert(u"due"_s, dayKey(item.due))
            .insert(u"weekday"_s, promptDateText(*weekday, item.due))
            .insert(u"daysLeft"_s, item.daysLeft);
        // Without hasTime the clock part of the due date means nothing, so no "time" is written
        // that could be taken for a real deadline.
        if (item.event.hasTime)
            object.insert(u"time"_s, promptDateText(*clock, item.due));
        if (item.event.location && !item.event.location->isEmpty())
            object.insert(u"location"_s, *item.event.location);
        list.emplace_back(std::move(object));
    }
    JsonObject top;
    top.insert(u"today"_s, dayKey(now))
        .insert(u"weekday"_s, promptDateText(*weekday, now))
        .insert(u"items"_s, std::move(list));
    // Sorted keys make equal content give equal text, whatever the order of the insertions above.
    const std::optional<QByteArray> data = writeJson(JsonValue(std::move(top)), JsonWriteOptions{.sortedKeys = true});
    return data ? QString::fromUtf8(*data) : u"{}"_s;
}

QStringList timetableContextLines()
{
    return timetableContextLines(TimetableStore::shared().timetable(), Date::now());
}

// Describes the timetable twice: first each course as a weekly rule, then the coming seven dates
// with the classes that fall on them. No timetable, or one without courses, gives no lines, not
// even a heading.
QStringList timetableContextLines(const std::optional<Timetable> &timetable, Date now)
{
    namespace d = event_hint_context_detail;
    if (!timetable || timetable->courses.isEmpty())
        return {};
    QStringList lines;
    lines.append(u"=== CLASS TIMETABLE: "_s + (timetable->name.isEmpty() ? u"Timetable"_s : timetable->name)
                 + u" (term "_s + EventHint::dayKey(timetable->termStart) + u" to "_s
                 + EventHint::dayKey(timetable->termEnd) + u", today is week "_s
                 + QString::number(timetable->weekNumber(now)) + u") ==="_s);
    // A copy is sorted, so the caller's timetable keeps its own order.
    QList<TimetableCourse> courses = timetable->courses;
    std::stable_sort(courses.begin(), courses.end(), [](const TimetableCourse &a, const TimetableCourse &b) {
        return a.weekday != b.weekday ? a.weekday < b.weekday : a.start < b.start;
    });
    for (const TimetableCourse &course : std::as_const(courses)) {
        QStringList extras;
        if (!course.location.isEmpty())
            extras.append(u"@ "_s + course.location);
        if (!course.teacher.isEmpty())
            extras.append(u"teacher: "_s + course.teacher);
        if (const QString weeks = formatWeekList(course.weeks); !weeks.isEmpty())
            extras.append(u"weeks "_s + weeks);
        // The extras are bracketed only when there are some: a location B12 with neither teacher
        // nor weeks adds " (@ B12)".
        QString line = u"- "_s + d::shortWeekday(course.weekday) + u' ' + course.timeText() + u' ' + course.title;
        if (!extras.isEmpty())
            line += u" ("_s + extras.join(u", "_s) + u')';
        lines.append(line);
    }
    lines.append(u"Classes in the next 7 days:"_s);
    const auto weekday = promptDateFormatter(u"EEE");
    const Calendar calendar = Calendar::current();
    // Counting starts at the beginning of today, so offset 0 includes classes already over this
    // morning and offset 6 is the last day listed.
    const Date today = calendar.startOfDay(now);
    for (int offset = 0; offset < 7; ++offset) {
        const std::optional<Date> day = calendar.addingDays(offset, today);
        if (!day || !weekday)
            continue;
        QStringList classes;
        // A day without classes still gets its line, which states that it is free.
        for (const TimetableCourse &course : timetable->coursesOn(*day))
            classes.append(course.timeText() + u' ' + course.title);
        lines.append(u"  "_s + EventHint::dayKey(*day) + u' ' + promptDateText(*weekday, *day) + u": "_s
                     + (classes.isEmpty() ? u"no classes"_s : classes.join(u"; "_s)));
    }
    return lines;
}

} // namespace pelko

/*
 * Turns the timetable and the list of study events into the flat specs that CalendarSync::sync
 * writes to a calendar. Each spec has a stable key, by which a later run finds the item again, and
 * holds its alarm in seconds relative to the start. Timetable courses become weekly or fortnightly
 * series, one for each stretch of evenly spaced meetings, while study events become single items.
 * Nothing is written here; whatever is left out of a list is what sync later removes from the
 * calendar.
 */
#include "core/bilingual_text.h"
#include "core/calendar.h"
#include "core/stored_json.h"
#include "events/calendar_sync.h"
#include "events/event_records.h"
#include "events/event_rows.h"
#include "events/wall_clock_minute.h"
#include "timetable/timetable.h"

#include <QDate>
#include <QDateTime>
#include <algorithm>

using namespace Qt::StringLiterals;

namespace pelko {

namespace calendar_export_records_detail {

// Blank text becomes none, so that an empty field compares equal to an absent one when
// CalendarSync::apply looks for changes.
std::optional<QString> nonEmpty(const QString &text)
{
    return text.isEmpty() ? std::nullopt : std::optional(text);
}

// Whole weeks between two days, truncated toward zero.
qint64 weeksBetween(const Calendar &calendar, Date from, Date to)
{
    // Integer division drops the remaining days: 14 days give 2, 13 give 1 and 6 give 0.
    return (calendar.dayNumber(to) - calendar.dayNumber(from)) / 7;
}

// The course's meeting days cut into runs a week or two weeks apart, each run of one step throughout.
QList<QList<Date>> meetingRuns(const Calendar &calendar, const QList<Date> &dates)
{
    // A recurrence has one interval, so a change of step must start a new run. Meetings in weeks
    // 0, 1, 2, 4 and 6 give the runs 0-1-2 and 4-6: from 2 to 4 the step is 2 while the run's is
    // 1. The dates must be in ascending order, since a step of zero or less also cuts the run.
    QList<QList<Date>> runs;
    for (const Date date : dates) {
        if (!runs.isEmpty()) {
            QList<Date> &run = runs.last();
            const qint64 step = weeksBetween(calendar, run.last(), date);
            // A run of one day has no step yet, so it takes that of the day being tested; from two
            // days on the first pair fixes it.
            const qint64 runStep = run.size() >= 2 ? weeksBetween(calendar, run[0], run[1]) : step;
            if ((step == 1 || step == 2) && step == runStep) {
                run.append(date);
                continue;
            }
        }
        runs.append({date});
    }
    return runs;
}

} // namespace calendar_export_records_detail

// The local calendar day as eight digits, padded with zeros: 5 March 2025 gives 20250305. It is
// part of the timetable keys, so a change of format would make every stored item look like a new
// one.
QString CalendarSync::dayStamp(Date date)
{
    const QDate day = date.toDateTime().toLocalTime().date();
    return u"%1%2%3"_s.arg(day.year(), 4, 10, QChar(u'0'))
        .arg(day.month(), 2, 10, QChar(u'0'))
        .arg(day.day(), 2, 10, QChar(u'0'));
}

// Joins the trimmed notes and a line naming the recording with a blank line between them. Either
// part may be missing; without both the result is none, not empty text.
std::optional<QString> CalendarSync::composeNotes(const QString &notes, const QString &sourceTitle)
{
    QStringList parts;
    if (const QString text = notes.trimmed(); !text.isEmpty())
        parts << text;
    if (const QString source = sourceTitle.trimmed(); !source.isEmpty())
        parts << bilingualText(u"来自录音："_s + source, LocalizedText(u"From recording: %@"_s, {source}));
    return calendar_export_records_detail::nonEmpty(parts.join(u"\n\n"_s));
}

QList<CalendarSync::Spec> CalendarSync::timetableSpecs(const Timetable &timetable)
{
    using namespace calendar_export_records_detail;
    const Calendar calendar = Calendar::current();
    QList<Spec> specs;
    for (const TimetableCourse &course : timetable.courses) {
        // A course without a positive length cannot become an item.
        if (course.start >= course.end)
            continue;
        const QList<Date> dates = timetable.classDates(course);
        if (dates.isEmpty())
            continue;
        // The course's own alert takes precedence over the timetable's lead. An alert of 15 gives
        // -900 seconds, 0 rings at the start, and a negative one means no alarm even when the
        // timetable has a lead.
        std::optional<double> alarm;
        if (course.alert) {
            if (*course.alert >= 0)
                alarm = -double(*course.alert) * 60;
        } else if (timetable.leadMinutes) {
            alarm = -double(*timetable.leadMinutes) * 60;
        }
        for (const QList<Date> &run : meetingRuns(calendar, dates)) {
            Spec spec;
            // The run's first day tells apart the several runs of one course. If that day moves,
            // the key changes too, and sync removes the old item and writes a new one.
            spec.key = u"tt|"_s + uuidText(course.id) + u'|' + dayStamp(run.first());
            spec.title = course.title;
            spec.start = atWallClockMinute(run.first(), course.start);
            spec.end = atWallClockMinute(run.first(), course.end);
            spec.location = nonEmpty(course.location.trimmed());
            spec.notes = nonEmpty(course.teacher.trimmed());
            spec.alarm = alarm;
            // Meetings on 1, 8 and 15 September give an interval of 1 and an end on the 15th when
            // that class finishes. A run of a single day gets no repeat fields and is synced as a
            // plain item.
            if (run.size() > 1) {
                spec.repeatWeeks = weeksBetween(calendar, run[0], run[1]);
                spec.repeatUntil = atWallClockMinute(run.last(), course.end);
            }
            specs.append(std::move(spec));
        }
    }
    return specs;
}

// Rows that stem from a manual event take title, time, place and alarm from that event; the others
// are all-day items built from the row itself. autoRemind concerns just the latter, as a manual
// event has its own reminder flag.
QList<CalendarSync::Spec> CalendarSync::eventSpecs(const QList<StudyEvent> &rows, const QSet<QString> &doneKeys,
                                                   const QList<ManualEvent> &manualEvents, bool autoRemind)
{
    using namespace calendar_export_records_detail;
    const Calendar calendar = Calendar::current();
    QList<Spec> specs;
    for (const StudyEvent &row : rows) {
        // Finished rows and rows without a due date give no spec, which makes sync take their
        // items out of the calendar.
        if (doneKeys.contains(row.id) || !row.due)
            continue;
        Spec spec;
        spec.key = row.id;
        // A row without a manual ID and one whose manual event no longer exists both end up at
        // end(), and so both use the row's own data below.
        const auto manual = row.manualID ? std::ranges::find_if(manualEvents,
                                                                [&](const ManualEvent &m) { return m.id == *row.manualID; })
                                         : manualEvents.end();
        if (manual != manualEvents.end()) {
            // composeNotes adds the source line itself, so the stored notes go through
            // stripSourceLines first.
            spec.notes = composeNotes(stripSourceLines(manual->notes), manual->sourceTitle);
            spec.location = nonEmpty(manual->location.trimmed());
            spec.title = manual->title;
            if (manual->hasTime) {
                spec.start = manual->date;
                // Without an end the item lasts an hour. The end is at least a minute after the
                // start: an event stored as 10:00 to 10:00 becomes 10:00 to 10:01.
                spec.end = std::max(manual->endDate.value_or(manual->date.addingTimeInterval(3600)),
                                    spec.start.addingTimeInterval(60));
                if (manual->remind)
                    spec.alarm = -double(manual->leadMinutes) * 60;
            } else {
                spec.allDay = true;
                // An all-day item starts at midnight, and its alarm counts from there: a lead of
                // 30 minutes gives 32400 - 1800 = 30600, which is 8:30.
                spec.start = spec.end = calendar.startOfDay(manual->dueDate());
                // 9:00 of the day, less the lead.
                if (manual->remind)
                    spec.alarm = 32400 - double(manual->leadMinutes) * 60;
            }
        } else {
            spec.allDay = true;
            spec.start = spec.end = calendar.startOfDay(*row.due);
            spec.title = row.task;
            spec.location = nonEmpty(row.location.value_or(QString()).trimmed());
            spec.notes = composeNotes(row.notes.value_or(QString()), row.projectTitle);
            // 9:00 the day before.
            if (autoRemind)
                spec.alarm = -54000.0;
        }
        specs.append(std::move(spec));
    }
    return specs;
}

} // namespace pelko

// What a finished import does: a class timetable replaces the account's timetable, exams become the user's own
// events; both are announced with a toast that can undo them, and with a notification while the application is
// in the background. The open upload sheet reviews the result instead while the application can be seen.
#include "core/bilingual_text.h"
#include "core/calendar.h"
#include "core/snackbar_center.h"
#include "events/event_days.h"
#include "events/event_records.h"
#include "events/events_state.h"
#include "timetable/import/timetable_import_center.h"
#include "timetable/timetable_store.h"

#include <QPointer>
#include <QStringList>
#include <algorithm>

using namespace Qt::StringLiterals;

namespace pelko {

namespace timetable_import_results_detail {

// A class import keeps the term this long when the end it got lies before its start.
constexpr int kTermLengthDays = 111;
constexpr qint64 kDefaultLeadMinutes = 10;
// Exams are announced the day before.
constexpr qint64 kExamLeadMinutes = 1440;

QString kindLabel(TimetableImporter::Kind kind)
{
    if (kind == TimetableImporter::Kind::finals)
        return bilingualText(u"期末考试"_s, LocalizedText(u"Final exam"_s));
    return bilingualText(u"考试"_s, LocalizedText(u"Exam"_s));
}

} // namespace timetable_import_results_detail

Timetable TimetableImportCenter::buildTimetable(const TimetableImporter::Result &result, const Pending &job) const
{
    namespace detail = timetable_import_results_detail;
    const std::optional<Timetable> &previous = timetables().timetable();
    Timetable made;
    made.id = previous ? previous->id : QUuid::createUuid();
    made.name = previous ? previous->name : bilingualText(u"本学期"_s, LocalizedText(u"This Term"_s));
    // Dates the user set in the sheet win over those read from the sources.
    made.termStart = job.datesTouched ? job.termStart : result.termStart.value_or(job.termStart);
    made.termEnd = job.datesTouched ? job.termEnd : result.termEnd.value_or(job.termEnd);
    made.courses = result.courses;
    made.calendar = previous ? previous->calendar : u"none"_s;
    made.leadMinutes = previous && previous->leadMinutes ? previous->leadMinutes : detail::kDefaultLeadMinutes;
    made.v = 1;
    if (made.termEnd < made.termStart)
        made.termEnd = Calendar::current().addingDays(detail::kTermLengthDays, made.termStart).value_or(made.termStart);
    return made;
}

QList<QUuid> TimetableImportCenter::addExamEvents(const QList<TimetableImporter::ExamItem> &exams, Kind kind)
{
    namespace detail = timetable_import_results_detail;
    const Calendar calendar = Calendar::current();
    EventsState &store = events();
    QList<QUuid> added;
    for (const TimetableImporter::ExamItem &exam : exams) {
        const QString title = exam.title.trimmed();
        if (title.isEmpty())
            continue;
        const Date dayZero = calendar.startOfDay(exam.day);
        // The list as it grows, so a second reading of one exam in the same list is a duplicate too.
        const QList<ManualEvent> &existing = store.manual();
        const bool duplicate = std::any_of(existing.cbegin(), existing.cend(), [&](const ManualEvent &event) {
            return event.title == title && calendar.isDate(event.dueDate(), dayZero);
        });
        if (duplicate)
            continue;
        std::optional<Date> start;
        std::optional<Date> end;
        if (exam.start) {
            start = dayZero.addingTimeInterval(double(*exam.start) * 60.0);
            if (exam.end && *exam.start < *exam.end)
                end = dayZero.addingTimeInterval(double(*exam.end) * 60.0);
        }
        QStringList notes{detail::kindLabel(kind), exam.notes.trimmed()};
        notes.removeAll(QString());

        ManualEvent event;
        event.id = QUuid::createUuid();
        event.title = title;
        event.date = start.value_or(dayZero);
        event.hasTime = start.has_value();
        event.notes = notes.join(u'\n');
        event.remind = true;
        event.leadMinutes = detail::kExamLeadMinutes;
        event.endDate = end;
        event.location = exam.location.trimmed();
        event.undated = false;
        event.sourceTitle = u""_s;
        if (!start)
            event.day = dayString(event.date, currentTimeZoneID());
        store.addManualEvent(event);
        added.append(event.id);
    }
    return added;
}

void TimetableImportCenter::undoTimetable(const std::optional<Timetable> &previous)
{
    TimetableStore &store = timetables();
    if (previous)
        store.save(*previous);
    else
        store.deleteTimetable();
    store.rescheduleClassReminders();
}

void TimetableImportCenter::undoExams(const QList<QUuid> &ids)
{
    EventsState &store = events();
    for (const QUuid &id : ids)
        store.removeManualEvent(id);
}

void TimetableImportCenter::finish(const TimetableImporter::Result &result, const Pending &job)
{
    const Kind kind = job.importKind();
    discard();
    // A result of another account than the one signed in now is dropped without a word.
    if (job.userID != timetables().userID())
        return;
    if (isAppVisible() && m_reviewHandler) {
        m_reviewHandler(kind, result, job);
        return;
    }
    QPointer self(this);
    if (kind == Kind::exams || kind == Kind::finals) {
        const QList<QUuid> ids = addExamEvents(result.exams, kind);
        if (ids.isEmpty())
            return;
        const QString number = QString::number(ids.size());
        announce(bilingualCountText(ids.size(), u"已把 "_s + number + u" 场考试加进 Events"_s,
                                    u"Added 1 exam to Events"_s, LocalizedText(u"Added %@ exams to Events"_s, {number})),
                 [self, ids] {
                     if (self)
                         self->undoExams(ids);
                 },
                 bilingualText(u"考试已导入"_s, LocalizedText(u"Exams imported"_s)),
                 bilingualCountText(ids.size(), number + u" 场考试已经加进 Events"_s, u"1 exam was added to Events"_s,
                                    LocalizedText(u"%@ exams were added to Events"_s, {number})));
        return;
    }
    TimetableStore &store = timetables();
    const Timetable made = buildTimetable(result, job);
    const std::optional<Timetable> previous = store.timetable();
    store.save(made);
    store.rescheduleClassReminders();
    const QString number = QString::number(made.courses.size());
    announce(bilingualCountText(made.courses.size(), u"课表已导入（"_s + number + u" 节课）"_s,
                                u"Timetable imported (1 class)"_s,
                                LocalizedText(u"Timetable imported (%@ classes)"_s, {number})),
             [self, previous] {
                 if (self)
                     self->undoTimetable(previous);
             },
             bilingualText(u"课表已导入"_s, LocalizedText(u"Timetable imported"_s)),
             bilingualCountText(made.courses.size(), number + u" 节课已经放进课表，点开看看"_s,
                                u"1 class is in your timetable. Tap to check it."_s,
                                LocalizedText(u"%@ classes are in your timetable. Tap to check them."_s, {number})));
}

void TimetableImportCenter::announce(const QString &toast, std::function<void()> undo, const QString &title,
                                     const QString &body) const
{
    // The toast shows whether or not the application can be seen; the notification only while it cannot.
    SnackbarCenter::shared().show(toast, std::move(undo), kToastSeconds);
    notifyInBackground(title, body);
}

} // namespace pelko

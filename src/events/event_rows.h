#pragma once
// The rules that give the event list its shape: the orders of rows, manual events and recordings, the folding of
// rows that name one to-do (same task on the same day, or linked by the de-duplication) into one row with its
// group mates, the section of the events page a row belongs to, and two small services of the row builder. No
// state; the results follow the clock, the current zone and the settings of the moment. Every sort is stable.
#include "core/date.h"
#include "events/event_records.h"

#include <QHash>
#include <QList>
#include <QMap>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QUuid>

namespace pelko {

class MeetingProject;
class Settings;

enum class EventGroup { new_, overdue, today, week, later };

// By `due`, rows without one last.
void sortEventRows(QList<StudyEvent> &rows);
// By `ManualEvent.dueDate` in the current zone; an undated event by its stored date.
void sortManualEvents(QList<ManualEvent> &events);
// By creation, ties by the identifier's text, so the order never depends on how the store returned them.
void sortRecordingsOldestFirst(QList<MeetingProject *> &recordings);
// The order of sortRecordingsOldestFirst, of two recordings' creation dates and identifiers.
bool isOlderRecording(Date createdA, const QUuid &idA, Date createdB, const QUuid &idB);
void sortRecordingsNewestFirst(QList<MeetingProject *> &recordings);

// The task lower-cased (full mapping, no locale) and reduced to its letters, marks and digits.
QString normalizedTask(const QString &task);

struct MergedEvents {
    QList<StudyEvent> rows;
    // Each folded row's id to the ids of its whole group, in group order, hidden ones included.
    QHash<QString, QStringList> groupMates;
};
// Folds found rows due on one day with the same task, and rows linked by `sameAs`, one row per group at the place
// of its first row: the visible member that says the most, with the id of a done member when it is open itself.
MergedEvents mergeDuplicateEvents(const QList<StudyEvent> &rows, const QSet<QString> &done,
                                  const QSet<QString> &hidden);

// overdue, today, week (tomorrow through the seventh day after today) or later; never new_.
EventGroup eventGroup(const StudyEvent &row, Date now = Date::now());
// Only sections with rows have an entry; each keeps the incoming order.
QMap<EventGroup, QList<StudyEvent>> eventsByGroup(const QList<StudyEvent> &rows, Date now = Date::now());

// The note without its "From recording:" / "来自录音：" lines, trimmed.
QString stripSourceLines(const QString &text);
// "events.autoRemind"; on when nothing is stored.
bool autoRemindEnabled(const Settings &settings);
bool autoRemindEnabled();

} // namespace pelko

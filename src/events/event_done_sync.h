#pragma once
// Keeps the done marks of found events and the to-do blocks of the recordings' summary documents in step, both
// ways: marking an event done ticks the first matching to-do block of its recording, and ticking a to-do block in
// the editor marks the event of the best matching important action item. A block matches a task when its text,
// reduced to letters, marks and digits in lower case, starts with the task reduced the same way. Main thread.
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace pelko {

struct DocBlock;
class LibraryStore;
class MeetingProject;
struct SummaryDocument;

// A to-do block whose normalised text starts with the task's non-empty normalised text.
bool todoBlockMatchesTask(const DocBlock &block, const QString &task);

// The events store's done handler: `keys` are found-event keys ("<recording id>|<task>"). Each recording's
// tasks change its summary document once (a document built from the summary when none is stored yet), and the
// library is saved once when anything changed. Recordings in the bin are left alone.
void syncEventDoneIntoRecordings(const QStringList &keys, bool done, LibraryStore &context);

// After the recording page stored an edited summary document: each to-do block at an unchanged position and with
// unchanged text whose tick the user changed marks its event. Nothing without a `before` document.
void syncTodoTogglesIntoEvents(const std::optional<SummaryDocument> &before, const SummaryDocument &after,
                               MeetingProject &project, LibraryStore &context);
// Marks the event of the important action item that the block matches with the longest key (the earliest of
// equally long ones) as the block's tick says.
void syncTodoIntoEvents(const DocBlock &block, MeetingProject &project, LibraryStore &context);

} // namespace pelko

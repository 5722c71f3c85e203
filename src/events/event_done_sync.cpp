/*
 * Carries a done mark from events to to-do blocks and from to-do blocks to events. Towards the
 * recordings, event keys are split and grouped by recording, and a changed copy of each document
 * is stored before one save at the end. Towards the events, an edited document is compared with
 * its former state and each plain tick change is passed on to one action item's event. Both
 * directions use the same prefix match between block and task.
 */
#include "events/event_done_sync.h"

#include "core/clock.h"
#include "core/grapheme_text.h"
#include "events/event_rows.h"
#include "events/events_state.h"
#include "library/library_store.h"
#include "model/document/summary_document.h"
#include "model/meeting_project.h"
#include "model/meeting_summary.h"

#include <QHash>
#include <QUuid>

using namespace Qt::StringLiterals;

namespace pelko {

namespace event_done_sync_detail {

// Ticks or unticks the first block matching each task; true when any block changed.
bool markTasks(SummaryDocument &document, const QStringList &tasks, bool done)
{
    bool changed = false;
    for (const QString &task : tasks) {
        for (DocBlock &block : document.blocks) {
            if (!todoBlockMatchesTask(block, task))
                continue;
            // The search ends at the first match even when its tick already agrees, so a second
            // block with the same text stays as it is.
            if (block.checked != done) {
                block.checked = done;
                changed = true;
            }
            break;
        }
    }
    return changed;
}

} // namespace event_done_sync_detail

bool todoBlockMatchesTask(const DocBlock &block, const QString &task)
{
    if (block.kind != DocBlockKind::todo)
        return false;
    const QString key = normalizedTask(task);
    // Every text starts with the empty string, so a task without letters or digits would match
    // every to-do block if its key were not refused.
    return !key.isEmpty() && normalizedTask(block.plainText()).startsWith(key);
}

void syncEventDoneIntoRecordings(const QStringList &keys, bool done, LibraryStore &context)
{
    namespace d = event_done_sync_detail;
    QHash<QUuid, QStringList> tasksByRecording;
    // Keeps the recordings in the order of their first key, since a QHash has no dependable order.
    QList<QUuid> order;
    for (const QString &key : keys) {
        // Only the first bar separates, so a task may contain bars itself: "<id>|A|B" gives the
        // task "A|B".
        const qsizetype bar = key.indexOf(u'|');
        if (bar < 0)
            continue;
        const QUuid id = QUuid::fromString(QStringView(key).left(bar));
        if (id.isNull())
            continue;
        // Must come before the operator[] below, which inserts the id.
        if (!tasksByRecording.contains(id))
            order.append(id);
        tasksByRecording[id].append(key.mid(bar + 1));
    }
    bool anyChanged = false;
    for (const QUuid &id : std::as_const(order)) {
        MeetingProject *project = context.project(id);
        if (!project || project->deletedAt())
            continue;
        // The stored document, else the one the page shows, built from the summary.
        std::optional<SummaryDocument> document = project->displayDocument();
        // The marks go into a copy. When no tick changes, nothing is stored, so a document merely
        // built from the summary is not written for nothing.
        if (!document || !d::markTasks(*document, tasksByRecording.value(id), done))
            continue;
        project->setSummaryDocument(document);
        project->setUpdatedAt(Clock::shared().now());
        anyChanged = true;
    }
    if (anyChanged)
        (void)context.save();
}

void syncTodoTogglesIntoEvents(const std::optional<SummaryDocument> &before, const SummaryDocument &after,
                               MeetingProject &project, LibraryStore &context)
{
    if (!before)
        return;
    // Blocks are paired by position, and those beyond the end of the shorter document are ignored.
    for (size_t n = 0; n < after.blocks.size() && n < before->blocks.size(); ++n) {
        const DocBlock &now = after.blocks[n];
        const DocBlock &was = before->blocks[n];
        if (now.kind != DocBlockKind::todo || was.kind != DocBlockKind::todo || was.checked == now.checked)
            continue;
        // A block edited in the same save, or moved, may no longer mean the same to-do.
        if (was.plainText() == now.plainText())
            syncTodoIntoEvents(now, project, context);
    }
}

void syncTodoIntoEvents(const DocBlock &block, MeetingProject &project, LibraryStore &context)
{
    if (block.kind != DocBlockKind::todo)
        return;
    const std::optional<MeetingSummary> summary = project.summary();
    if (!summary)
        return;
    // Points into the local summary, which has to stay alive and unchanged until the key is built
    // below.
    const ActionItem *chosen = nullptr;
    qsizetype chosenLength = -1;
    for (const ActionItem &item : summary->actionItems) {
        if (!item.important || !todoBlockMatchesTask(block, item.task))
            continue;
        const qsizetype length = graphemeCount(normalizedTask(item.task));
        // A block "Send report to Ann" matches the tasks "Send report" (key length 10) and "Send
        // report to Ann" (15), and the second wins. The strict comparison keeps the earlier of two
        // equal lengths.
        if (length > chosenLength) {
            chosen = &item;
            chosenLength = length;
        }
    }
    if (!chosen)
        return;
    EventsState &events = EventsState::shared();
    // Building the rows refreshes which events are folded together, so the mark reaches the event's mates.
    const auto recordings = context.fetchProjects();
    (void)events.studyEvents(recordings.value_or(QList<MeetingProject *>()));
    events.setDone(aiEventKey(project.id(), chosen->task), block.checked);
}

} // namespace pelko

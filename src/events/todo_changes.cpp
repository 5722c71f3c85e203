/*
 * Finds the to-dos whose tick differs between two states of a summary document and passes the
 * matching action items to an installed handler. The documents are compared block by block, and
 * the cleaned task text links a block to its action item. Without an earlier document, a handler
 * or a summary nothing is marked.
 */
#include "events/todo_changes.h"

#include "model/document/summary_document.h"
#include "model/meeting_project.h"

namespace pelko {

namespace todo_changes_detail {

TodoDoneHandler &handler()
{
    static TodoDoneHandler h;
    return h;
}

QString taskText(const DocBlock &block)
{
    QString text;
    for (const DocRun &run : block.runs) {
        // Runs that carry a segment are left out, so the time reference does not enter the
        // comparison.
        if (!run.segment)
            text += run.text;
    }
    return text.trimmed();
}

} // namespace todo_changes_detail

QList<TodoChange> todoChanges(const SummaryDocument &before, const SummaryDocument &after)
{
    namespace detail = todo_changes_detail;
    QList<TodoChange> changes;
    // Blocks past the shorter document have no counterpart and are ignored.
    const size_t count = std::min(before.blocks.size(), after.blocks.size());
    for (size_t i = 0; i < count; ++i) {
        const DocBlock &old = before.blocks[i];
        const DocBlock &now = after.blocks[i];
        if (now.kind != DocBlockKind::todo || old.kind != DocBlockKind::todo || old.checked == now.checked)
            continue;
        const QString text = detail::taskText(now);
        // An insertion shifts later indexes; differing texts then keep unrelated to-dos from
        // counting as ticked.
        if (text == detail::taskText(old))
            changes.append(TodoChange{text, now.checked});
    }
    return changes;
}

void setTodoDoneHandler(TodoDoneHandler handler)
{
    todo_changes_detail::handler() = std::move(handler);
}

void applyTodoChanges(const std::optional<SummaryDocument> &from, const SummaryDocument &to, MeetingProject &project,
                      LibraryStore *context)
{
    const TodoDoneHandler &handler = todo_changes_detail::handler();
    if (!from || !handler)
        return;
    const QList<TodoChange> changes = todoChanges(*from, to);
    if (changes.isEmpty())
        return;
    const std::optional<MeetingSummary> summary = project.summary();
    if (!summary)
        return;
    for (const TodoChange &change : changes) {
        for (const ActionItem &item : summary->actionItems) {
            if (SummaryDocument::cleanItemText(item.task) == change.text) {
                handler(item, project, context, change.checked);
                // Only the first item with this text is marked.
                break;
            }
        }
    }
}

} // namespace pelko

#pragma once
// Ticking a to-do in a recording's summary document marks the study events made from the matching action item
// done or not done. The events model hands in how that is done (setTodoDoneHandler); until it does, the changes
// are found and nothing further happens. Main thread.
#include <QList>
#include <QString>
#include <functional>
#include <optional>

namespace pelko {

struct ActionItem;
class LibraryStore;
class MeetingProject;
struct SummaryDocument;

struct TodoChange {
    // The to-do's text without its time reference, trimmed.
    QString text;
    bool checked = false;
    bool operator==(const TodoChange &) const = default;
};

// The to-do blocks of `after` whose block at the same index in `before` is a to-do with the same text and the
// other tick.
QList<TodoChange> todoChanges(const SummaryDocument &before, const SummaryDocument &after);

using TodoDoneHandler = std::function<void(const ActionItem &item, MeetingProject &project, LibraryStore *context,
                                           bool done)>;
void setTodoDoneHandler(TodoDoneHandler handler);

// For every changed to-do, the summary's action item with the same task text gets its events marked.
void applyTodoChanges(const std::optional<SummaryDocument> &from, const SummaryDocument &to, MeetingProject &project,
                      LibraryStore *context);

} // namespace pelko

#include "live/notes/notes_edit_state.h"

namespace pelko {

NotesEditState &NotesEditState::shared()
{
    static NotesEditState state;
    return state;
}

bool NotesEditState::isLocked(const std::optional<QString> &recordingID) const
{
    return recordingID && locked.value(*recordingID, false);
}

bool NotesEditState::within(const QHash<QString, Milliseconds> &table, const std::optional<QString> &recordingID,
                            double seconds)
{
    if (!recordingID)
        return false;
    const auto found = table.constFind(*recordingID);
    if (found == table.cend())
        return false;
    const Milliseconds gone = Clock::shared().monotonicNow() - *found;
    return static_cast<double>(gone.count()) < seconds * 1000.0;
}

bool NotesEditState::typedRecently(const std::optional<QString> &recordingID, double seconds) const
{
    return within(lastTyping, recordingID, seconds);
}

bool NotesEditState::confirmedRecently(const std::optional<QString> &recordingID, double seconds) const
{
    return within(confirmedAt, recordingID, seconds);
}

void NotesEditState::flush(const std::optional<QString> &recordingID) const
{
    if (!recordingID)
        return;
    const auto found = flushers.constFind(*recordingID);
    if (found == flushers.cend() || !*found)
        return;
    // The editor may detach while it saves, which drops its entry.
    const std::function<void()> call = *found;
    call();
}

void NotesEditState::resetForTesting()
{
    locked.clear();
    lastTyping.clear();
    confirmedAt.clear();
    flushers.clear();
}

} // namespace pelko

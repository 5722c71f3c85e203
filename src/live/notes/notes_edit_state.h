#pragma once
// Where the editing lock, the shared notes models and the notes editors of this process meet, per recording (keyed
// by the recording's id text in upper case): whether this device must hold back its notes, when the user last typed,
// when the server last confirmed this device as the editor, and how to make an open editor save at once.
#include "core/clock.h"

#include <QHash>
#include <QString>
#include <functional>
#include <optional>

namespace pelko {

class NotesEditState
{
public:
    static NotesEditState &shared();

    // True while this device must not push notes for the recording; a recording without an entry is not locked.
    QHash<QString, bool> locked;
    // Monotonic times.
    QHash<QString, Milliseconds> lastTyping;
    QHash<QString, Milliseconds> confirmedAt;
    // Makes the open notes editor of the recording save its pending edits into the local document now.
    QHash<QString, std::function<void()>> flushers;

    bool isLocked(const std::optional<QString> &recordingID) const;
    // Less than `seconds` have gone by since the entry; false without an id or an entry.
    bool typedRecently(const std::optional<QString> &recordingID, double seconds) const;
    bool confirmedRecently(const std::optional<QString> &recordingID, double seconds) const;
    void flush(const std::optional<QString> &recordingID) const;

    void resetForTesting();

private:
    static bool within(const QHash<QString, Milliseconds> &table, const std::optional<QString> &recordingID,
                       double seconds);
};

} // namespace pelko

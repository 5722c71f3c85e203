#pragma once
// A recording of this computer that another device continues (handed off) until its full version comes back
// through sync: where it is continued, whether it looks abandoned there, and summarising what this computer has.
#include <QString>

namespace pelko {

class LibraryStore;
class LiveWatcher;
class MeetingProject;
class ProcessingCoordinator;

// The status line of a handed-off recording: the other device's live session of it when the watcher shows one
// (recording or paused there), else the device the hand-off named, else "another device".
QString continuedElsewhereText(const MeetingProject &project);
QString continuedElsewhereText(const MeetingProject &project, const LiveWatcher &watcher);

// How long a handed-off recording may stay unchanged before it counts as one the other device may never deliver.
inline constexpr double kHandoffStaleSeconds = 600.0;

// A handed-off recording not seen live elsewhere and unchanged for more than 10 minutes, with a transcript here
// to summarise: the other device may never deliver.
bool handoffLooksStale(const MeetingProject &project);
bool handoffLooksStale(const MeetingProject &project, const LiveWatcher &watcher);

// Gives up waiting for the other device: the recording's hand-off snapshot goes, the recording is summarised
// from what `context` holds, through `coordinator` when there is one (the process's by default).
void summarizeHandedOffHere(MeetingProject &project, LibraryStore &context);
void summarizeHandedOffHere(MeetingProject &project, LibraryStore &context, ProcessingCoordinator *coordinator);

} // namespace pelko

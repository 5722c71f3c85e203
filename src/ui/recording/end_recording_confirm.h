#pragma once
// The one way the user ends a recording by hand (the toolbar's and the sidebar's stop buttons): before the
// recorder is told to stop, the length and the recognised text decide what to ask — end and summarise, keep only
// the transcript, throw the recording into the bin, or go on recording. A summary of a few seconds or a few
// words is never requested without asking.
#include <functional>

namespace pelko {

class LibraryStore;
class ProcessingCoordinator;
class RecordingController;

enum class EndRecordingOutcome { nothingRecognised, tooShort, thin, normal };

struct EndRecordingCheck {
    static constexpr double kMinimumSeconds = 45.0;
    static constexpr long long kThinCharacters = 39;
    static constexpr double kDialogWidth = 520.0;
    static constexpr double kUndoSeconds = 6.0;

    // The first that holds: nothing recognised, under 45 seconds, at most 39 characters, else normal.
    static EndRecordingOutcome outcome(double elapsed, long long characters);
};

// Does nothing while the recorder is not active or another dialog is shown. `leaveToHome` shows Home with the
// library filter set to all recordings, after a discard.
void confirmEndRecording(RecordingController &recorder, ProcessingCoordinator *coordinator, LibraryStore *context,
                         std::function<void()> leaveToHome);

} // namespace pelko

#pragma once
// The one way the user ends a recording by hand (the toolbar's and the sidebar's stop buttons, and the library's
// banner of a recording cut off while it ran): before the recording ends, the length and the recognised text
// decide what to ask — end and summarise, keep only the transcript, throw the recording into the bin, or go on
// recording. A summary of a few seconds or a few words is never requested without asking, and none is offered
// while nobody is signed in.
#include <functional>

namespace pelko {

class LibraryStore;
class MeetingProject;
class ProcessingCoordinator;
class RecordingController;

enum class EndRecordingOutcome { nothingRecognised, tooShort, thin, normal };

struct EndRecordingCheck {
    static constexpr double kMinimumSeconds = 45.0;
    static constexpr long long kThinCharacters = 39;
    static constexpr double kDialogWidth = 520.0;
    static constexpr double kUndoSeconds = 6.0;

    // The first that holds: nothing recognised, under 45 seconds, at most 39 characters, else normal. The text
    // counts only when `textIsComplete`: with audio that live transcription did not hear, the lines are still to
    // come from the audio, and only the length decides.
    static EndRecordingOutcome outcome(double seconds, long long characters, bool textIsComplete);
};

// Does nothing while the recorder is not active or another dialog is shown. `leaveToHome` shows Home with the
// library filter set to all recordings, after a discard.
void confirmEndRecording(RecordingController &recorder, ProcessingCoordinator *coordinator, LibraryStore *context,
                         std::function<void()> leaveToHome);

// The same checks for a stored recording that is ended without recording into it again (one cut off and kept as
// interrupted), on its saved length and transcript: a normal one goes on to `summarize` at once; for the others the
// user is asked first (unless another dialog is shown), and keeping only the transcript completes the recording
// and then calls `showRecording`.
void confirmEndStoredRecording(MeetingProject &project, LibraryStore *context, std::function<void()> summarize,
                               std::function<void()> showRecording);

} // namespace pelko

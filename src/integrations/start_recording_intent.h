#pragma once
// "Start Recording" from outside the application: `pelko --start-recording` from the desktop entry's action or a
// keyboard shortcut bound in the desktop's settings. The main window comes forward first; then perform() answers
// in the in-app language. Only its last answer changes anything: it raises the quick-record request, which the
// root view and the recording workspace act on. None of the answers is a failure. Main thread only.
#include <QString>
#include <functional>

namespace pelko {

class Settings;

namespace StartRecordingIntent {

inline constexpr auto kArgument = "--start-recording";

struct Services {
    // Starting, recording or paused; none counts as not recording.
    std::function<bool()> recordingActive;
    // The first-run onboarding is due or on screen; none counts as done.
    std::function<bool()> onboardingPendingOrShowing;
    // Lets the request win over the What's New sheet.
    std::function<void()> yieldWhatsNew;
    Settings *settings = nullptr; // none: Settings::standard()
};

// The answer shown to the user.
QString perform(const Services &services);

} // namespace StartRecordingIntent

// "quickRecord.enabled": absent or not a Bool counts as true.
bool quickRecordEnabled(const Settings &settings);

} // namespace pelko

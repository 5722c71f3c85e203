#pragma once
// The fourth scene: a recording is started, transcript lines come in with their translations while the time runs,
// the captions icon is chosen, the live captions float over a mock desktop and the same recording is followed on a
// phone. Each beat shows one group (ready, recording, live caption, phone); a change of group cross-fades, while
// the beats of the recording group update the one shell and page in place.
#include "ui/onboarding/tutorial_node.h"
#include "ui/onboarding/tutorial_scene_view.h"

namespace pelko {

namespace TutorialRecordScene {

// The nodes at `beat` (0, 1, 2, 3, 6 and 7 are played; a beat between 4 and 5 shows the live caption, one past 7
// the phone).
TutorialNodes nodes(int beat, TutorialDevice device = TutorialDevice::mac);

} // namespace TutorialRecordScene

} // namespace pelko

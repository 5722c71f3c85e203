#pragma once
// The second scene: on the summary of a lecture a sentence is selected, "Ask AI" is chosen from the toolbar that
// pops up under it, a follow-up question is typed and sent, and the quoted sentence, the question and the answer
// appear in the chat panel that slides in beside the lecture. It ends on the home page, where a question about the
// week is asked and answered in the AI card.
#include "ui/onboarding/tutorial_node.h"
#include "ui/onboarding/tutorial_scene_view.h"

namespace pelko {

namespace TutorialAskScene {

// The chat panel's width; the lecture column gives up one more point for the divider.
inline constexpr qreal kPanelWidth = 235;
inline constexpr qreal kAskPillWidth = 330;
inline constexpr qreal kAskPillHeight = 42;

// The nodes at `step`: up to 5 the lecture page (below 0 without highlight or target), from 6 the home page at its
// step `step` − 6, the shell's Home row then selected.
TutorialNodes nodes(int step, TutorialDevice device = TutorialDevice::mac);
// The lecture page at `step`, in page coordinates: the lecture column and, from step 4, the chat panel.
TutorialNodes lecturePage(int step);

} // namespace TutorialAskScene

} // namespace pelko

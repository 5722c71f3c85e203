#pragma once
// The last scene: the recording of a fifty-minute lecture is ended, the confirmation is accepted, the summary is
// written and shown with its overview and to-do, and the to-do lands in the events page.
#include "ui/onboarding/tutorial_node.h"
#include "ui/onboarding/tutorial_scene_view.h"

namespace pelko {

// The dimmed confirmation over the whole canvas: only "End & Summarize" takes a click.
struct TutorialEndDialog {
    static constexpr qreal kCardWidth = 290;
    TutorialNodes nodes() const;
};

// The summary of the ended recording, laid out in the shell's page: the loader while `step` is 2, else the
// overview and the to-do.
struct TutorialSummaryPage {
    int step = 3;
    TutorialNodes nodes() const;
};

namespace TutorialFinishScene {

// The nodes at `step`: 0 and 1 (and below) the recording page, 1 under the dialog, 2 to 4 the summary, 5 and above
// the events page.
TutorialNodes nodes(int step, TutorialDevice device = TutorialDevice::mac);

} // namespace TutorialFinishScene

} // namespace pelko

#pragma once
// The mock live recording page: the course title, the level meter with the elapsed time, the translate and captions
// icons, the transcript lines that have come in, and a dimmed AI chat column. A pure function of its inputs, laid
// out in the shell's page; the stage animates every change between beats (a new line fades in while rising, the
// changed digits of the time roll up).
#include "ui/onboarding/tutorial_node.h"
#include "ui/onboarding/tutorial_scene_view.h"

namespace pelko {

struct TutorialRecordingPage {
    TutorialDevice device = TutorialDevice::mac;
    // How many transcript lines have come in while not `ending`; only the first two are ever shown then.
    int lines = 0;
    // Near the end of the lecture: the last two lines of the transcript, whatever `lines` says.
    bool ending = false;
    // The elapsed time beside the level meter.
    QString time;
    // The captions icon carries the tap hint, and a click on it (or within 8 points of it) calls the stage's tap.
    bool captionsTarget = false;
    // The Mac page has no captions menu and no stop button (End lives in the shell's toolbar): these two change
    // nothing here.
    bool menuOpen = false;
    bool stopTarget = false;

    static constexpr qreal kChatWidth = 168;

    // The indices into the demo sentences that the page shows, in order, and the time stamp of each.
    QList<int> shownLines() const;
    QString stamp(int index) const;

    // In page coordinates, from the page's top-left corner.
    TutorialNodes nodes() const;
};

// A time text whose characters are nodes of their own in cells of the widest digit, keyed by place and character:
// from one beat to the next a changed digit rolls up into place while the old one fades, the others stay. With
// `mirrored` the places are laid out from the right, for a caller that mirrors its nodes afterwards, so the time
// still reads left to right.
TutorialNodes tutorialRollingTime(const QString &id, const QPointF &origin, qreal height, const QString &text,
                                  const TextStyle &style, const AdaptiveColor &color, qreal z, bool mirrored = false);
// The width tutorialRollingTime takes for `text`.
qreal tutorialRollingTimeWidth(const QString &text, const TextStyle &style);

} // namespace pelko

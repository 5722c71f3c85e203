#pragma once
// The first scene: a review set is made from a recorded lecture in the Review section (the new-set sheet picks a
// lecture, generates and opens the set) and then studied in the same card: a flashcard that turns, a quiz that is
// answered, a graded practice answer and a cram sheet.
#include "ui/onboarding/tutorial_node.h"
#include "ui/onboarding/tutorial_scene_view.h"

#include <QStringList>

namespace pelko {

namespace TutorialReviewScene {

// The modal card over the whole window, sidebar included: 400 × 450, centred on the canvas.
QRectF cardRect();
// The two demo lectures the sheet offers; the set takes the first as its title.
QStringList lectures();

// The nodes at `beat`: below 2 the dimmed home page (its Review row the target at 0 only), 2 the Review page, 3 to 6
// the new-set sheet over it, 7 and above the study pane in the same card.
TutorialNodes nodes(int beat, TutorialDevice device = TutorialDevice::mac);

// The study pane in the card at `step`; a step below 7 gives the unturned card without a target.
TutorialNodes studyPane(int step);
// Cards below 9, Quiz at 9 and 10, Practice at 11, Cram from 12.
int studyTab(int step);
// The tab strip's labels in the in-app language.
QStringList studyTabLabels();
// The strip's padding and smallest label scale: the first of the three that fits `width` at its ideal size, else
// the last, which shrinks its labels into the width.
struct TabStripVariant {
    int index;
    qreal hPad;
    qreal minScale;
};
TabStripVariant studyTabStripVariant(const QStringList &labels, qreal width);

} // namespace TutorialReviewScene

} // namespace pelko

#pragma once
// What the practice views share: the three phases of an answer and the practice colours, each made once.
#include "ui/kit/adaptive_color.h"

#include <QtGlobal>

namespace pelko {

// The answer is being written, is with the grading server, or has its grade.
enum class PracticePhase : quint8 { input, grading, graded };

// Right spans and the verdict "correct".
const AdaptiveColor &practiceCorrectGreen();
// The verdict "partial" and the bullets of key points.
const AdaptiveColor &practicePartialOrange();
// Wrong spans, any other verdict, the page's error line: the shared red.
const AdaptiveColor &practiceWrongRed();
// Numbered marks, their dots, the curves to the margin notes and the border of a note card.
const AdaptiveColor &practiceAccent();
// The text of a note card.
const AdaptiveColor &practiceNoteText();
// The fill of a note card: opaque in the light look, a translucent amber in the dark one.
const AdaptiveColor &practiceNoteFill();

} // namespace pelko

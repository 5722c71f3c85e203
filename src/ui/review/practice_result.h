#pragma once
// How a graded practice answer is summed up: the class of its verdict with icon, label and colour, and the score
// out of 10; and the id of a card saved from a practice question.
#include "review/review_set.h"
#include "ui/kit/adaptive_color.h"

#include <QString>

namespace pelko {

enum class PracticeVerdictClass : quint8 { correct, partial, wrong };

struct PracticeVerdict {
    PracticeVerdictClass kind = PracticeVerdictClass::wrong;
    QString icon;
    QString label;
    AdaptiveColor color;
};

// Only "correct" and "partial" are what they say; any other text, empty included, is wrong ("Not quite").
PracticeVerdict practiceVerdict(const QString &verdict);
// The score out of 100 as a whole number out of 10, halves away from zero: 75 -> 8, 74 -> 7, 5 -> 1, 4 -> 0.
qint64 practiceEstimatedScore(qint64 score);
// "p" and the milliseconds since 1970 in base 36, raised a millisecond at a time while the set already has a card
// of that id: two saves in one millisecond would otherwise make two cards one id, and one Undo would remove both.
QString practiceCardID(qint64 milliseconds, const QList<ReviewCard> &cards);

} // namespace pelko

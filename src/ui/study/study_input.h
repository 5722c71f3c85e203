#pragma once
// What the study modes' keys and drags share: arrow keys do nothing while the user types, and a drag moves between
// items only when it goes far enough sideways and clearly more sideways than up or down.
#include <QPointF>

namespace pelko {

inline constexpr qreal kStudySwipeDistance = 50;
inline constexpr qreal kStudySwipeRatio = 1.4;

bool studyTextFieldHasFocus();
bool isStudySwipe(QPointF translation);

} // namespace pelko

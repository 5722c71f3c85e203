#pragma once
// Whether a key was pressed with no modifier held, the keypad's own flag aside: the number pad's arrows and Enter
// carry it and act as the main keys do.
#include <QKeyEvent>

namespace pelko {

inline bool pressedAlone(const QKeyEvent *event)
{
    return !(event->modifiers() & ~Qt::KeypadModifier);
}

} // namespace pelko

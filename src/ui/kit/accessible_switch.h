#pragma once
// A checkable button drawn as a toggle (a round header button whose symbol is lit while on): the desktop's bridge
// reads a button that is merely checkable as a plain button, so a screen reader never says whether it is on.
// Marked here, the button is a check box element, checked while on, whose value says on or off and whose press
// and toggle actions click it.
class QAbstractButton;

namespace pelko {

// Makes `button` (checkable, its checked state kept to what it switches) such an element. Call it before the
// button is shown.
void exposeAsSwitch(QAbstractButton *button);

} // namespace pelko

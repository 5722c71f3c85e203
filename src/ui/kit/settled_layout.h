#pragma once
// Frames that show layouts at rest. A layout that changes its size hint tells its parent on a posted event, one
// level of the widget tree per turn of the event loop, while a paint waits for no such turn: a page made or changed
// in one go would otherwise be painted once in a half-finished layout (a card at its old height, a field under its
// neighbour) and again a moment later, settled.
#include <QWidget>

namespace pelko {

// Before each frame of `window` is painted, delivers the repaints that widgets shown meanwhile asked for and the layout
// requests still waiting, and those that they post in turn, so that what is painted is the layout as it ends up, in
// one frame.
void settleLayoutsBeforePainting(QWidget *window);

} // namespace pelko

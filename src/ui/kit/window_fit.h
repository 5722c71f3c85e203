#pragma once
// A window on its screen. A window opens at its own size, and a window of a size it was given (a frame restored from
// the settings, say) at that one; neither may be larger than the screen it opens on leaves free, nor lie partly past
// that screen's edges, or its controls at the far side (a sheet's buttons, the toolbar's) are out of the user's
// reach.
#include <QMargins>

class QWidget;

namespace pelko {

// What the window system draws round `window` (its title bar and borders), as far as it is known yet.
QMargins windowFrameMargins(const QWidget *window);

// Shrinks `window` to the free area of its screen, its frame included (below its minimum size only on a screen with
// no room for that size), and moves it onto that area where it reaches past it. A window that fits where it stands is left as it is.
void fitWindowOnScreen(QWidget *window);

} // namespace pelko

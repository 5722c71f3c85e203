#pragma once
// Qt 6.4's raster painter hands every blend of more than 96 rows (a scroll bar, a card, a shadow, the window's
// background) to the global thread pool in slices of 64 rows and waits for them: on a desktop each slice costs more
// in waking a thread and being woken than its pixels take to blend, so a screen of tall widgets paints slower than
// on one thread (a 14 × 840 translucent fill: 110–190 µs against 20). Qt runs the slices on the calling thread when
// that thread belongs to the pool; this file's definition of `QThreadPool::contains` answers so for the GUI thread
// asking about itself, and asks Qt's own for every other question. It takes effect in a program that links it, which
// is what `keepRasterWorkOnGuiThread` is for.

namespace pelko::gui_thread_raster {

// Links the definition into the program that calls it (from `main`); does nothing else.
void keepRasterWorkOnGuiThread();

} // namespace pelko::gui_thread_raster

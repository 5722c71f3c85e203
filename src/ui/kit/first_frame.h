#pragma once
// Work that waits until a window is on screen: it runs on the event-loop turn after the window's first frame has
// been painted and flushed, so that a start shows the window before it builds what the window will show.
#include <QWidget>
#include <chrono>
#include <functional>

namespace pelko {

// Runs `work` once, after `window` has painted its first frame, or once `limit` has passed without one (a window
// that starts hidden or minimised is never painted); never after `window` is gone. Work asked for before that frame
// runs in the order it was asked for, all on the same turn; work asked for after it runs on the next turn.
void afterFirstFrame(QWidget *window, std::function<void()> work,
                     std::chrono::milliseconds limit = std::chrono::milliseconds(1000));

} // namespace pelko

#include "ui/kit/window_fit.h"

#include <QRect>
#include <QScreen>
#include <QWidget>
#include <algorithm>

namespace pelko {

QMargins windowFrameMargins(const QWidget *window)
{
    const QRect frame = window->frameGeometry();
    const QRect inside = window->geometry();
    return QMargins(inside.left() - frame.left(), inside.top() - frame.top(), frame.right() - inside.right(),
                    frame.bottom() - inside.bottom());
}

void fitWindowOnScreen(QWidget *window)
{
    const QScreen *screen = window->screen();
    if (!screen)
        return;
    const QRect room = screen->availableGeometry();
    const QMargins frame = windowFrameMargins(window);
    const QSize most(room.width() - frame.left() - frame.right(), room.height() - frame.top() - frame.bottom());
    // The least size is for a screen that has room for it; on a smaller one (a 1440×900 laptop at 150 % leaves
    // 960×600) the window may shrink to the room instead of hanging its bottom edge off the screen.
    if (!most.isEmpty() && !window->minimumSize().boundedTo(most).isEmpty())
        window->setMinimumSize(window->minimumSize().boundedTo(most));
    const QSize size = window->size().boundedTo(most).expandedTo(window->minimumSize());
    if (size != window->size())
        window->resize(size);
    const QRect outer(window->frameGeometry().topLeft(), size.grownBy(frame));
    // A window wider or taller than the room (a screen smaller than its least size) keeps its leading edge in view.
    const int x = std::max(room.left(), std::min(outer.left(), room.right() + 1 - outer.width()));
    const int y = std::max(room.top(), std::min(outer.top(), room.bottom() + 1 - outer.height()));
    if (x != outer.left() || y != outer.top())
        window->move(x, y);
}

} // namespace pelko

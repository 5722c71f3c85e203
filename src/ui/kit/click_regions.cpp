/*
 * Turns application-wide events into a dismiss callback, on Escape or on a press outside the
 * registered widgets. setActive installs and removes the filter; eventFilter reduces an event to a
 * WindowPress and tests it against the regions' rectangles. A shared counter follows the installed
 * filters.
 */
#include "ui/kit/click_regions.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWindow>

namespace pelko {

namespace click_regions_detail {
int monitors = 0;
}

std::optional<WindowPress> windowPress(QObject *watched, QEvent *event)
{
    // An application filter sees widgets' events too; the window check must come before the cast
    // to QWindow.
    if (event->type() != QEvent::MouseButtonPress || !watched->isWindowType())
        return std::nullopt;
    auto *window = static_cast<QWindow *>(watched);
    const auto *mouse = static_cast<QMouseEvent *>(event);
    if (mouse->button() != Qt::LeftButton && mouse->button() != Qt::RightButton)
        return std::nullopt;
    return WindowPress{window, mouse->position()};
}

bool pressIsInside(const WindowPress &press, const QWidget *widget, qreal grow)
{
    if (!widget || !widget->isVisible())
        return false;
    const QWidget *top = widget->window();
    if (!top || top->windowHandle() != press.window)
        return false;
    // A 100 by 40 widget at (10, 20) with a grow of 5 covers x 5 to 115 and y 15 to 65.
    const QRectF area = QRectF(widget->mapTo(top, QPoint(0, 0)), QSizeF(widget->size())).adjusted(-grow, -grow, grow, grow);
    return area.contains(press.position);
}

DismissOnOutsideClick::DismissOnOutsideClick(QObject *owner, QList<ClickRegion> inside, std::function<void()> onDismiss)
    : QObject(owner)
    , m_inside(std::move(inside))
    , m_onDismiss(std::move(onDismiss))
{
}

DismissOnOutsideClick::~DismissOnOutsideClick()
{
    removeMonitor();
}

void DismissOnOutsideClick::setActive(bool active)
{
    if (active == m_active)
        return;
    m_active = active;
    removeMonitor();
    if (active && qApp) {
        qApp->installEventFilter(this);
        m_monitoring = true;
        ++click_regions_detail::monitors;
    }
}

int DismissOnOutsideClick::monitorCount()
{
    return click_regions_detail::monitors;
}

void DismissOnOutsideClick::removeMonitor()
{
    // The destructor calls this whether or not a filter is installed; the flag keeps the counter
    // to one decrement per install.
    if (!m_monitoring)
        return;
    if (qApp)
        qApp->removeEventFilter(this);
    m_monitoring = false;
    --click_regions_detail::monitors;
}

bool DismissOnOutsideClick::eventFilter(QObject *watched, QEvent *event)
{
    if (!m_monitoring || !watched->isWindowType())
        return false;
    if (event->type() == QEvent::KeyPress) {
        if (static_cast<QKeyEvent *>(event)->key() != Qt::Key_Escape)
            return false;
        if (m_onDismiss)
            m_onDismiss();
        // Escape is consumed here, so the window does not get it as well.
        return true;
    }
    const std::optional<WindowPress> press = windowPress(watched, event);
    if (!press)
        return false;
    // One hit keeps the element open; with no visible region, any press dismisses.
    for (const ClickRegion &region : std::as_const(m_inside)) {
        if (region.widget() && pressIsInside(*press, region.widget()))
            return false;
    }
    if (m_onDismiss)
        m_onDismiss();
    // The press is not consumed and goes on to its window.
    return false;
}

} // namespace pelko

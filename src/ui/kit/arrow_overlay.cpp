/*
 * Answers whether a point lies over a floating piece, and lets an overlay pass mouse events to
 * what lies beneath it. Overlays and zones enter a static list per type when constructed and leave
 * it when destroyed; hitsOverlay walks both lists and compares in window coordinates.
 * Independently of that, an overlay's event method offers each mouse event to forwardBeneath,
 * which leaves it alone inside the live rectangle and otherwise resends it to the widget found
 * below. The lists have no lock, so this belongs to the GUI thread.
 */
#include "ui/kit/arrow_overlay.h"

#include <QApplication>
#include <QGraphicsOpacityEffect>
#include <QMouseEvent>
#include <QPointer>
#include <QVBoxLayout>
#include <algorithm>

namespace pelko {
namespace arrow_overlay_detail {

// The process-wide sets of overlays and zones. Entries are weak: a view that is gone drops out by itself.
template<typename View>
QList<QPointer<View>> &registry()
{
    static QList<QPointer<View>> views;
    return views;
}

template<typename View>
void enter(View *view)
{
    auto &views = registry<View>();
    views.removeIf([](const QPointer<View> &entry) { return entry.isNull(); });
    views.append(view);
}

template<typename View>
void leave(View *view)
{
    // Called from the view's destructor, when its weak pointer is not yet null, so the entry has
    // to be matched by address too.
    registry<View>().removeIf([view](const QPointer<View> &entry) { return entry.isNull() || entry == view; });
}

// In `window`, shown, and neither it nor an ancestor hidden.
bool shownIn(const QWidget *view, const QWidget *window)
{
    // isVisibleTo looks at the chain below the window but not at the window itself, hence the
    // separate isHidden test.
    return view->window() == window && view->isVisibleTo(window) && !window->isHidden();
}

qreal alphaOf(const QWidget *view)
{
    // Only an effect set on the view itself counts, not one on an ancestor; a disabled effect
    // means fully opaque.
    const auto *effect = qobject_cast<const QGraphicsOpacityEffect *>(view->graphicsEffect());
    return effect && effect->isEnabled() ? effect->opacity() : 1.0;
}

} // namespace arrow_overlay_detail

ArrowOverlayHostingView::ArrowOverlayHostingView(QWidget *content, QWidget *parent)
    : QWidget(parent), m_content(content)
{
    if (m_content) {
        auto *layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(m_content);
    }
    // Without tracking, Qt sends moves only while a button is down, and the cursor could not
    // follow the pointer between the live and the pass-through part.
    setMouseTracking(true);
    arrow_overlay_detail::enter(this);
}

ArrowOverlayHostingView::~ArrowOverlayHostingView()
{
    arrow_overlay_detail::leave(this);
}

void ArrowOverlayHostingView::setActiveRect(const std::optional<QRectF> &rect)
{
    m_activeRect = rect;
    // Qt widgets measure from the top-left corner already, so the rectangle needs no flipping.
    if (effectiveActiveRect())
        setCursor(Qt::ArrowCursor);
    else
        unsetCursor();
}

std::optional<QRectF> ArrowOverlayHostingView::effectiveActiveRect() const
{
    // A rectangle of 0 by 20 counts as none, the same as an unset one.
    if (!m_activeRect || m_activeRect->width() <= 0 || m_activeRect->height() <= 0)
        return std::nullopt;
    return m_activeRect;
}

QWidget *ArrowOverlayHostingView::hitTest(const QPointF &point) const
{
    const std::optional<QRectF> active = effectiveActiveRect();
    // With the view at (100, 50) in its parent, the point (110, 60) becomes (10, 10), the
    // coordinates the live rectangle uses.
    const QPointF local = point - QPointF(pos());
    if (!active || !active->contains(local))
        return nullptr;
    QWidget *child = childAt(local.toPoint());
    return child ? child : const_cast<ArrowOverlayHostingView *>(this);
}

bool ArrowOverlayHostingView::hitsOverlay(const QWidget *receiver, const QMouseEvent *event)
{
    if (!receiver || !event)
        return false;
    const QWidget *window = receiver->window();
    return hitsOverlay(window, receiver->mapTo(window, event->position()));
}

bool ArrowOverlayHostingView::hitsOverlay(const QWidget *window, const QPointF &windowPosition)
{
    namespace detail = arrow_overlay_detail;
    if (!window)
        return false;
    // Zones first; any hit answers, so the order within each set does not matter.
    for (const QPointer<ArrowCursorZone> &zone : detail::registry<ArrowCursorZone>()) {
        if (!zone || !detail::shownIn(zone, window))
            continue;
        const QRectF inWindow(zone->mapTo(window, QPointF(0, 0)), QSizeF(zone->size()));
        if (inWindow.contains(windowPosition))
            return true;
    }
    for (const QPointer<ArrowOverlayHostingView> &overlay : detail::registry<ArrowOverlayHostingView>()) {
        // An overlay faded to 0.01 or less no longer claims the cursor. shownIn must pass before
        // the mapping below, since mapFrom needs the window to be an ancestor of the overlay.
        if (!overlay || !detail::shownIn(overlay, window) || detail::alphaOf(overlay) <= 0.01)
            continue;
        const std::optional<QRectF> active = overlay->effectiveActiveRect();
        if (active && active->contains(overlay->mapFrom(window, windowPosition)))
            return true;
    }
    return false;
}

bool ArrowOverlayHostingView::event(QEvent *event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
        if (forwardBeneath(static_cast<QMouseEvent *>(event)))
            return true;
        break;
    default:
        break;
    }
    return QWidget::event(event);
}

// Qt has no per-point hit test for child widgets, so a click outside the live rectangle is handed to the widget
// that lies beneath the overlay, and that widget keeps getting the press's moves and release.
bool ArrowOverlayHostingView::forwardBeneath(QMouseEvent *event)
{
    // While a press is being followed, its target gets the events wherever the pointer goes, even
    // over the live rectangle. The weak pointer turns null if the target dies, and the next event
    // looks for a new one.
    QWidget *target = m_pressTarget;
    if (!target) {
        const std::optional<QRectF> active = effectiveActiveRect();
        if (active && active->contains(event->position())) {
            setCursor(Qt::ArrowCursor);
            return false;
        }
        QWidget *top = window();
        const QPoint inWindow = mapTo(top, event->position().toPoint());
        // childAt skips widgets transparent to the mouse, so setting this for the one lookup makes
        // it find what is under the overlay instead of the overlay itself. It has to be reset at
        // once, or the overlay would get no more mouse events.
        setAttribute(Qt::WA_TransparentForMouseEvents, true);
        target = top->childAt(inWindow);
        setAttribute(Qt::WA_TransparentForMouseEvents, false);
        if (!target || target == this || isAncestorOf(target))
            return false;
    }
    // The target is released with the last button: if left and right are both down, letting go of
    // left still leaves buttons() non-empty and the target stays.
    if (event->type() == QEvent::MouseButtonPress)
        m_pressTarget = target;
    else if (event->type() == QEvent::MouseButtonRelease && event->buttons() == Qt::NoButton)
        m_pressTarget = nullptr;
    // The overlay is what Qt sees under the pointer, so it borrows the cursor of the widget
    // beneath.
    if (event->type() == QEvent::MouseMove && event->buttons() == Qt::NoButton)
        setCursor(target->cursor());
    // Only the local position is recomputed, through the window, as the target need not be related
    // to the overlay; scene and global positions stay as they were.
    QMouseEvent copy(event->type(), target->mapFrom(window(), mapTo(window(), event->position())), event->scenePosition(),
                     event->globalPosition(), event->button(), event->buttons(), event->modifiers(),
                     event->pointingDevice());
    QApplication::sendEvent(target, &copy);
    // The receiver's answer is copied back, so an event it ignored is reported as ignored here
    // too.
    event->setAccepted(copy.isAccepted());
    return true;
}

ArrowCursorZone::ArrowCursorZone(QWidget *parent) : QWidget(parent)
{
    // Events pass through the zone, yet hitsOverlay still finds it because it compares geometry
    // and does not ask Qt for a hit.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    arrow_overlay_detail::enter(this);
}

ArrowCursorZone::~ArrowCursorZone()
{
    arrow_overlay_detail::leave(this);
}

} // namespace pelko

/*
 * Ties a row widget to a shared CategoryDrag in both directions. An event filter on the row and
 * its ancestors publishes the row's frame in window coordinates, while the drag's hoveredChanged
 * and bounceChanged signals start the two animations. These write plain factors, m_hoverAmount and
 * m_bounceScale, and applyScale hands their product to the row's ShapeEffect; the hover amount
 * also sets how strong the highlight is. The drag is held by reference and may still be called
 * from the destructor, so it must outlive this object.
 */
#include "ui/courses/category_drop_target_modifier.h"

#include "ui/kit/shape_effect.h"
#include "ui/kit/spring.h"
#include "ui/kit/theme_colors.h"

#include <QEvent>
#include <QPainter>
#include <QPainterPath>
#include <QWidget>
#include <cmath>
#include <utility>

namespace pelko {

CategoryDropTargetModifier::CategoryDropTargetModifier(QWidget *row, const DropTarget &target, CategoryDrag &drag)
    : QObject(row)
    , m_row(row)
    , m_target(target)
    , m_drag(drag)
    , m_hoverAnimation(new SpringAnimation(this))
    , m_bounceAnimation(new SpringAnimation(this))
{
    m_hoverAnimation->setTimingCurve(easeOutCurve(), Milliseconds(kHoverMilliseconds));
    connect(m_hoverAnimation, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        m_hoverAmount = value.toReal();
        applyScale();
        if (m_row)
            m_row->update();
    });
    // The animated value is the elapsed time itself: it runs linearly from 0 to 0.42 over 420 ms,
    // and bounceScaleAt turns those seconds into a scale.
    m_bounceAnimation->setStartValue(0.0);
    m_bounceAnimation->setEndValue(kBounceRise + kBounceFall);
    m_bounceAnimation->setTimingCurve(QEasingCurve::Linear,
                                      Milliseconds(std::lround((kBounceRise + kBounceFall) * 1000)));
    connect(m_bounceAnimation, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        m_bounceScale = bounceScaleAt(value.toDouble());
        applyScale();
    });
    connect(&m_drag, &CategoryDrag::hoveredChanged, this, &CategoryDropTargetModifier::syncHover);
    connect(&m_drag, &CategoryDrag::bounceChanged, this, &CategoryDropTargetModifier::syncBounce);

    // A bounce recorded before this row was built counts as seen, so syncBounce plays only later
    // ones.
    m_trigger = bounceTrigger();
    row->installEventFilter(this);
    watchAncestors();
    if (row->isVisible())
        registerFrame();
}

CategoryDropTargetModifier::~CategoryDropTargetModifier()
{
    unregister();
}

bool CategoryDropTargetModifier::isHovered() const
{
    return m_drag.hovered() == m_target;
}

qint64 CategoryDropTargetModifier::bounceTrigger() const
{
    const std::optional<CategoryDrag::Bounce> &bounce = m_drag.bounce();
    return bounce && bounce->target == m_target ? bounce->tick : 0;
}

qreal CategoryDropTargetModifier::bounceScaleAt(double seconds)
{
    static const Spring rise = Spring::fromDuration(0.5, 0.15);
    static const Spring fall = Spring::fromDuration(0.5, 0.3);
    // Both ends give exactly 1, so the row is left unscaled whatever the springs yield there. In
    // between, 0.05 s lies on the rise, while 0.2 s is 0.08 s into the fall from 1.06.
    if (seconds <= 0 || seconds >= kBounceRise + kBounceFall)
        return 1.0;
    if (seconds < kBounceRise)
        return springSegment(rise, 1.0, kBouncePeak, seconds, kBounceRise);
    return springSegment(fall, kBouncePeak, 1.0, seconds - kBounceRise, kBounceFall);
}

void CategoryDropTargetModifier::watchAncestors()
{
    // A row moves in its window when anything it sits in moves or is resized (a scrolled list), not only itself.
    for (QWidget *ancestor = m_row ? m_row->parentWidget() : nullptr; ancestor; ancestor = ancestor->parentWidget()) {
        ancestor->installEventFilter(this);
        m_ancestors.append(ancestor);
        // The window is the last one watched: frames are relative to it, so nothing above it can
        // shift the row.
        if (ancestor->isWindow())
            break;
    }
}

bool CategoryDropTargetModifier::eventFilter(QObject *watched, QEvent *event)
{
    if (!m_row)
        return false;
    const QEvent::Type type = event->type();
    if (watched == m_row) {
        switch (type) {
        case QEvent::Show:
        case QEvent::Move:
        case QEvent::Resize:
            // Moves and resizes can reach a hidden row too; registering then would offer a target
            // nobody sees.
            if (m_row->isVisible())
                registerFrame();
            break;
        case QEvent::Hide:
            unregister();
            break;
        case QEvent::Paint:
            // Painted before the row paints itself, so the row lies on the highlight.
            paintHighlight();
            break;
        case QEvent::ParentChange:
            // The old chain's filters come off first, or widgets the row no longer sits in would
            // go on refreshing its frame.
            for (const QPointer<QWidget> &ancestor : std::as_const(m_ancestors)) {
                if (ancestor)
                    ancestor->removeEventFilter(this);
            }
            m_ancestors.clear();
            watchAncestors();
            break;
        default:
            break;
        }
        return false;
    }
    // An ancestor only refreshes an entry that exists; the first registration comes from the
    // constructor or the row's own events.
    if ((type == QEvent::Move || type == QEvent::Resize || type == QEvent::Show) && m_registered
        && m_row->isVisible())
        registerFrame();
    return false;
}

void CategoryDropTargetModifier::registerFrame()
{
    QWidget *window = m_row->window();
    m_drag.setTargetFrame(m_target, QRectF(m_row->mapTo(window, QPoint(0, 0)), QSizeF(m_row->size())));
    m_registered = true;
}

void CategoryDropTargetModifier::unregister()
{
    // Hide and the destructor both lead here. The flag keeps a second call from removing an entry
    // that another row with the same target has set since.
    if (!m_registered)
        return;
    m_registered = false;
    // Rows sharing a target share one entry: whichever goes first takes it along.
    m_drag.removeTarget(m_target);
}

void CategoryDropTargetModifier::syncHover()
{
    const qreal target = isHovered() ? 1.0 : 0.0;
    // The 1 is added because qFuzzyCompare compares relatively and is of no use against 0. A
    // running animation is never skipped: if the drag enters and leaves before the first step, the
    // amount is still 0 while the animation heads for 1.
    if (qFuzzyCompare(1 + target, 1 + m_hoverAmount) && m_hoverAnimation->state() != QAbstractAnimation::Running)
        return;
    m_hoverAnimation->animate(m_hoverAmount, target);
}

void CategoryDropTargetModifier::syncBounce()
{
    const qint64 trigger = bounceTrigger();
    if (trigger == m_trigger)
        return;
    m_trigger = trigger;
    // Only the row that received the recording bounces; the one the bounce moved away from stays still.
    if (trigger == 0)
        return;
    // start() does nothing on a running animation, so stopping first is what makes a second drop
    // bounce from the beginning.
    m_bounceAnimation->stop();
    m_bounceAnimation->start();
}

void CategoryDropTargetModifier::applyScale()
{
    // The factors multiply: a fully hovered row at the bounce's peak is drawn at 1.02 × 1.06 =
    // 1.0812.
    if (m_row)
        ShapeEffect::of(m_row)->setScale(scale());
}

void CategoryDropTargetModifier::paintHighlight()
{
    if (m_hoverAmount <= 0)
        return;
    // Painting on the row is allowed here because its paint event is being delivered. The painter
    // ends on return, before the row opens its own.
    QPainter painter(m_row);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(m_row->rect()), kCornerRadius, kCornerRadius);
    painter.fillPath(shape, themeBrandColor().withOpacity(kHighlightOpacity * m_hoverAmount).color());
}

} // namespace pelko

/*
 * Turns pointer events on a narrow strip into drag callbacks and paints the divider in it. Enter
 * and leave arrive through an event filter, while press, move and release keep the drag state;
 * both set flags that start animations of two amounts between 0 and 1. Painting derives width and
 * colour from those amounts alone, so each animation step only needs a repaint. The callbacks run
 * in the order begin, drag reports, end, and a press released without enough movement runs none of
 * them.
 */
#include "ui/kit/split_handle.h"

#include "ui/kit/accessibility_hidden.h"
#include "ui/kit/adaptive_color.h"
#include "ui/kit/appearance.h"
#include "ui/kit/shape_paths.h"
#include "ui/kit/spring.h"
#include "ui/kit/theme_colors.h"

#include <QEnterEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QVariantAnimation>
#include <cmath>

namespace pelko {

// Parented to the widget it watches, so it lives as long as that widget and callers need not keep
// a pointer to it.
ResizeCursor::ResizeCursor(QWidget *widget, std::function<void(bool)> onHover)
    : QObject(widget), m_onHover(std::move(onHover))
{
    // A widget's own cursor shows while the pointer is over it and stays while a press holds the pointer.
    widget->setCursor(Qt::SplitHCursor);
    widget->installEventFilter(this);
}

bool ResizeCursor::eventFilter(QObject *watched, QEvent *event)
{
    if (m_onHover && (event->type() == QEvent::Enter || event->type() == QEvent::Leave))
        m_onHover(event->type() == QEvent::Enter);
    // The base filter returns false, so the widget still receives the events observed here.
    return QObject::eventFilter(watched, event);
}

SplitHandle::SplitHandle(std::function<void(qreal)> onDrag, std::function<void()> onBegin, std::function<void()> onEnd,
                         bool grip, QWidget *parent)
    : QWidget(parent), m_onDrag(std::move(onDrag)), m_onBegin(std::move(onBegin)), m_onEnd(std::move(onEnd)),
      m_grip(grip), m_hoverAnimation(new QVariantAnimation(this)), m_dragAnimation(new QVariantAnimation(this))
{
    setFixedWidth(grip ? kGripWidth : kLineWidth);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    setAttribute(Qt::WA_Hover);
    setAccessibilityHidden(this, true);
    connect(m_hoverAnimation, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        m_hoverAmount = value.toReal();
        update();
    });
    connect(m_dragAnimation, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        m_dragAmount = value.toReal();
        update();
    });
    new ResizeCursor(this, [this](bool hovering) { setHovering(hovering); });
    // Colours are looked up at paint time, so a repaint is enough to pick up new ones.
    connect(&Appearance::shared(), &Appearance::colorsChanged, this, qOverload<>(&QWidget::update));
}

QSize SplitHandle::sizeHint() const
{
    return QSize(m_grip ? kGripWidth : kLineWidth, kGripBarHeight);
}

void SplitHandle::animate(QVariantAnimation *animation, qreal &amount, qreal to, int milliseconds)
{
    // Stopping comes before the equality test: if the pointer leaves before the first step of a
    // fade-in, the amount is still 0 and equals the target, yet the running animation would carry
    // on to 1.
    animation->stop();
    if (amount == to)
        return;
    // Starting from the current amount lets a reversal halfway, say at 0.5, continue without a
    // jump; it still takes the full duration.
    animation->setStartValue(amount);
    animation->setEndValue(to);
    animation->setDuration(milliseconds);
    animation->setEasingCurve(easeOutCurve());
    animation->start();
}

void SplitHandle::syncGrip()
{
    // The grip shows while hovered or dragged, appearing a little faster than it fades.
    const bool shown = m_hovering || m_dragging;
    animate(m_hoverAnimation, m_hoverAmount, shown ? 1 : 0, shown ? kGripShowMs : kGripHideMs);
}

void SplitHandle::setHovering(bool hovering)
{
    if (m_hovering == hovering)
        return;
    m_hovering = hovering;
    if (m_grip)
        syncGrip();
    else
        animate(m_hoverAnimation, m_hoverAmount, hovering ? 1 : 0, kLineChangeMs);
}

void SplitHandle::setDragging(bool dragging)
{
    if (m_dragging == dragging)
        return;
    m_dragging = dragging;
    // With a grip, a drag feeds the hover animation and the drag amount stays 0.
    if (m_grip)
        syncGrip();
    else
        animate(m_dragAnimation, m_dragAmount, dragging ? 1 : 0, kLineChangeMs);
}

qreal SplitHandle::lineWidth() const
{
    if (m_grip)
        return kGripBarWidth;
    // Grows from 1 at rest to 2 in a full drag.
    return 1 + m_dragAmount;
}

QColor SplitHandle::lineColor() const
{
    if (m_grip) {
        QColor bar = secondaryTextColor().withOpacity(0.4).color();
        bar.setAlphaF(bar.alphaF() * m_hoverAmount);
        return bar;
    }
    const QColor rest = hairlineColor().color();
    const QColor hovered = primaryTextColor().withOpacity(0.16).color();
    const QColor dragged = themeBrandColor().withOpacity(0.75).color();
    return mixedColor(mixedColor(rest, hovered, m_hoverAmount), dragged, m_dragAmount);
}

QRectF SplitHandle::lineRect() const
{
    const qreal w = lineWidth();
    const qreal h = m_grip ? kGripBarHeight : height();
    // Centred in the strip: a resting line in a width of 9 starts at x = 4, a fully dragged one at
    // 3.5.
    return QRectF((width() - w) / 2, (height() - h) / 2, w, h);
}

void SplitHandle::paintEvent(QPaintEvent *)
{
    // A grip at rest has zero alpha, so nothing is painted.
    const QColor color = lineColor();
    if (color.alpha() == 0)
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (m_grip)
        painter.fillPath(capsulePath(lineRect()), color);
    else
        painter.fillRect(lineRect(), color);
}

void SplitHandle::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return QWidget::mousePressEvent(event);
    m_pressed = true;
    m_pressPosition = event->globalPosition();
}

void SplitHandle::mouseMoveEvent(QMouseEvent *event)
{
    if (!m_pressed)
        return QWidget::mouseMoveEvent(event);
    // Measured in global coordinates, so the result stays right when the drag moves the handle
    // itself. Travel of (0.6, 0.6) is about 0.85 and starts nothing; (0, 5) starts a drag that
    // reports 0.
    const QPointF travel = event->globalPosition() - m_pressPosition;
    const qreal translation = travel.x();
    if (!m_dragging) {
        // A drag starts once the pointer has moved a point in any direction.
        if (std::hypot(travel.x(), travel.y()) < 1)
            return;
        setDragging(true);
        if (m_onBegin)
            m_onBegin();
    }
    if (m_onDrag)
        m_onDrag(translation);
}

void SplitHandle::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton || !m_pressed)
        return QWidget::mouseReleaseEvent(event);
    m_pressed = false;
    if (!m_dragging)
        return;
    // Cleared before the end callback, which therefore sees isDragging() as false.
    setDragging(false);
    if (m_onEnd)
        m_onEnd();
    // The pointer may have left the handle during the drag; the hover ends with it.
    if (!rect().contains(mapFromGlobal(event->globalPosition().toPoint())))
        setHovering(false);
}

} // namespace pelko

#include "ui/kit/shape_effect.h"

#include "ui/kit/appearance.h"

#include <QPainter>
#include <QPixmap>
#include <QWidget>
#include <cmath>

namespace pelko {

ShapeEffect::ShapeEffect(QObject *parent)
    : QGraphicsEffect(parent)
{
}

ShapeEffect *ShapeEffect::of(QWidget *widget)
{
    if (auto *existing = qobject_cast<ShapeEffect *>(widget->graphicsEffect()))
        return existing;
    auto *effect = new ShapeEffect(widget);
    widget->setGraphicsEffect(effect);
    return effect;
}

void ShapeEffect::setScale(qreal scale)
{
    if (qFuzzyCompare(scale, m_scale))
        return;
    m_scale = scale;
    updateBoundingRect();
    update();
}

void ShapeEffect::setOpacity(qreal opacity)
{
    if (qFuzzyCompare(opacity, m_opacity))
        return;
    m_opacity = opacity;
    update();
}

void ShapeEffect::setOffset(const QPointF &offset)
{
    if (offset == m_offset)
        return;
    m_offset = offset;
    updateBoundingRect();
    update();
}

void ShapeEffect::setShadows(ShadowSource shadows, qreal cornerRadius)
{
    m_shadows = std::move(shadows);
    m_cornerRadius = cornerRadius;
    updateBoundingRect();
    update();
}

QList<Shadow> ShapeEffect::shadows() const
{
    return m_shadows ? m_shadows() : QList<Shadow>{};
}

QRectF ShapeEffect::boundingRectFor(const QRectF &rect) const
{
    QRectF bounds = rect + shadowMargins(shadows());
    if (m_scale > 1.0) {
        const QPointF centre = rect.center();
        bounds = bounds.united(QRectF(centre - QPointF(rect.width(), rect.height()) * m_scale / 2,
                                      rect.size() * m_scale));
    }
    if (!m_offset.isNull())
        bounds = bounds.united(bounds.translated(m_offset));
    // Whole points, so the parent repaints every pixel a blurred edge touches.
    return bounds.toAlignedRect();
}

void ShapeEffect::draw(QPainter *painter)
{
    if (m_opacity <= 0)
        return;
    painter->save();
    painter->setOpacity(painter->opacity() * m_opacity);
    painter->translate(m_offset);
    const QRectF shape = sourceBoundingRect(Qt::LogicalCoordinates);
    const bool scaled = !qFuzzyCompare(m_scale, 1.0);
    if (scaled) {
        const QPointF centre = shape.center();
        painter->translate(centre);
        painter->scale(m_scale, m_scale);
        painter->translate(-centre);
        painter->setRenderHint(QPainter::SmoothPixmapTransform);
    }
    paintShadows(*painter, shape, m_cornerRadius, shadows(), Appearance::currentColorScheme());
    // The widget is always drawn from a picture of itself, never with drawSource(). drawSource() paints the widget
    // straight onto the window's device while this effect's painter is still open on it, so a child with an effect
    // of its own (a button on a card) opens a second painter on that device: Qt refuses it ("A paint device can
    // only be painted by one painter at a time"), the child goes unpainted, and inside another effect's picture
    // drawSource() also puts the child in the wrong place. The picture is rendered through one shared painter, in
    // which children with effects paint correctly; it is also how a scaled or faded widget must be drawn anyway.
    QPoint offset;
    const QPixmap pixmap = sourcePixmap(Qt::LogicalCoordinates, &offset, QGraphicsEffect::NoPad);
    painter->drawPixmap(offset, pixmap);
    painter->restore();
}

void setPartsLook(QWidget *container, qreal opacity, const QPointF &offset)
{
    for (QWidget *part : container->findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
        ShapeEffect *effect = ShapeEffect::of(part);
        effect->setOpacity(opacity);
        effect->setOffset(offset);
    }
}

} // namespace pelko

/*
 * Fills a shape with the theme's material and draws a thin edge just inside its outline.
 * LiveGlassShape turns a rectangle into a path, paintLiveGlass uses that path once for the fill
 * and once, inset, for the edge, and the LiveGlass widget applies it to its whole area.
 */
#include "ui/live/live_glass.h"

#include "ui/kit/shape_paths.h"
#include "ui/kit/surfaces.h"
#include "ui/kit/theme_colors.h"

#include <QPainter>
#include <QPen>

namespace pelko {

QPainterPath LiveGlassShape::path(const QRectF &rect) const
{
    switch (kind) {
    case Kind::circle: {
        const qreal side = std::min(rect.width(), rect.height());
        QPainterPath path;
        // The shorter side sets the diameter, and the circle is centred: a 40 by 24 rect gives a
        // circle 24 across.
        path.addEllipse(QRectF(rect.center() - QPointF(side / 2, side / 2), QSizeF(side, side)));
        return path;
    }
    case Kind::roundedRect:
        return continuousRoundedRect(rect, radius);
    case Kind::capsule:
        break;
    }
    return capsulePath(rect);
}

void paintLiveGlass(QPainter &painter, const QRectF &rect, const LiveGlassShape &shape)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillPath(shape.path(rect), regularMaterial().color());
    // The edge lies wholly inside the outline, so it is not cut by the widget's edge.
    const qreal inset = kLiveGlassStroke / 2;
    QPen pen(primaryTextColor().withOpacity(kLiveGlassStrokeOpacity).color(), kLiveGlassStroke);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    // A pen straddles its path, so moving each side in by half the stroke puts the outer edge of
    // the line on the filled outline.
    painter.drawPath(shape.path(rect.adjusted(inset, inset, -inset, -inset)));
    painter.restore();
}

LiveGlass::LiveGlass(const LiveGlassShape &shape, QWidget *parent) : QWidget(parent), m_shape(shape) {}

void LiveGlass::setShape(const LiveGlassShape &shape)
{
    if (shape == m_shape)
        return;
    m_shape = shape;
    update();
}

void LiveGlass::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    paintLiveGlass(painter, QRectF(rect()), m_shape);
}

} // namespace pelko

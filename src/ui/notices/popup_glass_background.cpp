#include "ui/notices/popup_glass_background.h"

#include "ui/kit/shape_paths.h"
#include "ui/kit/surfaces.h"
#include "ui/kit/theme_colors.h"

#include <QPainter>
#include <QPen>

namespace pelko {

void paintPopupGlassBackground(QPainter &painter, const QRectF &rect, qreal cornerRadius)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillPath(continuousRoundedRect(rect, cornerRadius), regularMaterial().color());
    painter.restore();
    paintPopupInnerEdge(painter, rect, cornerRadius);
}

void paintPopupInnerEdge(QPainter &painter, const QRectF &rect, qreal cornerRadius)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // The stroke's middle runs half a point in.
    QColor edge = primaryTextColor().color();
    edge.setAlphaF(float(edge.alphaF() * 0.08));
    painter.setPen(QPen(edge, 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(continuousRoundedRect(rect.adjusted(0.5, 0.5, -0.5, -0.5), std::max<qreal>(0, cornerRadius - 0.5)));
    painter.restore();
}

} // namespace pelko

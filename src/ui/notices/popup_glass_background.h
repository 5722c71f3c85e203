#pragma once
// The card background of the popup banner and the update card: the regular material in a rounded rectangle with a
// faint inner edge of the primary colour. Colours are read at paint time, so a change of look or theme shows at the
// next paint.
#include <QRectF>

class QPainter;

namespace pelko {

void paintPopupGlassBackground(QPainter &painter, const QRectF &rect, qreal cornerRadius);
// The faint edge alone: a 1-point line of the primary colour at 8 % just inside the rounded rectangle.
void paintPopupInnerEdge(QPainter &painter, const QRectF &rect, qreal cornerRadius);

} // namespace pelko

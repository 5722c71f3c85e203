#pragma once
// The outlines every surface is drawn in: rounded rectangles with continuous corners, whose curvature eases in from
// the straight edge instead of starting abruptly as a circular arc does, and capsules.
#include <QPainterPath>
#include <QRectF>

namespace pelko {

// A rounded rectangle with continuous corners. A radius too large for the continuous corner to fit gives circular
// corners of at most half the shorter side, so the shape never turns inside out.
QPainterPath continuousRoundedRect(const QRectF &rect, qreal radius);
// A rectangle with fully rounded short ends.
QPainterPath capsulePath(const QRectF &rect);

} // namespace pelko

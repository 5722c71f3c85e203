#pragma once
// Soft shadows under rounded shapes: a shape's outline blurred with a Gaussian of the shadow's radius and filled
// with its colour, offset below it. Blurred outlines are cached, and only a small copy of the shape is blurred
// and stretched, so a window-sized shadow costs what a button-sized one does.
#include "ui/kit/adaptive_color.h"

#include <QList>
#include <QMarginsF>
#include <QPointF>

class QImage;
class QPainter;
class QRectF;

namespace pelko {

struct Shadow {
    AdaptiveColor color;
    // The blur radius: the Gaussian's standard deviation, in points.
    qreal radius = 0;
    QPointF offset;
    bool operator==(const Shadow &) const = default;
};

// How far the shadows reach beyond their shape on each side.
QMarginsF shadowMargins(const QList<Shadow> &shadows);

// Qt's raster engine hands any fill or picture more than this many rows tall to its worker threads in bands and
// waits for them; for a narrow strip (a shadow's side, the band around the islands) that waiting costs more than the
// drawing, so such strips are drawn in pieces no taller than this.
constexpr int kRowsDrawnInPlace = 95;

// One shadow of the rounded rectangle `shape` (continuous corners of `cornerRadius`; half the height or more makes
// a capsule), painted in `color`.
void paintShadow(QPainter &painter, const QRectF &shape, qreal cornerRadius, const QColor &color, qreal radius,
                 const QPointF &offset);
// The shadows in order, their colours resolved in `scheme`.
void paintShadows(QPainter &painter, const QRectF &shape, qreal cornerRadius, const QList<Shadow> &shadows,
                  ColorScheme scheme);
// The same for a shape that is then filled opaque over its shadows or cut out of them: the shadows' inside, which
// that covers, is left unpainted (on a window-sized island most of the shadows' pixels, each a stretched blit).
void paintShadowsAround(QPainter &painter, const QRectF &shape, qreal cornerRadius, const QList<Shadow> &shadows,
                        ColorScheme scheme);

// The shadows' blur for shapes of any outline: blurs an 8-bit alpha image (QImage::Format_Alpha8) in place with a
// Gaussian of deviation `sigma` pixels. Whatever lies beyond the image's edges counts as clear.
void blurAlpha(QImage &alpha, qreal sigma);

} // namespace pelko

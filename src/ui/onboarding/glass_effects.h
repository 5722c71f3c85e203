#pragma once
// What QPainter lacks for painting glass: offscreen layers at the target's pixel ratio that are drawn back once,
// so that a step's clip and composition stay local, and blurred shadows of any outline, either outside the shape
// (a drop shadow) or inside it (an inner shadow, whose source is everything but the shape).
#include <QImage>
#include <QPointF>
#include <QRect>
#include <QTransform>

class QColor;
class QPainter;
class QPainterPath;
class QRectF;

namespace pelko {

enum class ShadowSide : quint8 { outside, inside };

// An offscreen picture over part of what a painter draws on, in the target's device pixels.
struct EffectLayer {
    // Premultiplied ARGB, at the target's device pixel ratio.
    QImage image;
    // Where it lands, in the target's device pixels.
    QRect area;
    // The target painter's world transform when the layer was made.
    QTransform world;

    bool isNull() const { return image.isNull(); }
    // The world transform a painter on `image` needs to draw in the target's world coordinates.
    QTransform layerWorld() const;
};

// A clear layer over `bounds` (the target's world coordinates), grown by `pad` device pixels on each side.
EffectLayer makeEffectLayer(const QPainter &target, const QRectF &bounds, int pad = 0);
// Opens `painter` on the layer, drawing in the target's world coordinates, antialiased.
void beginLayerPainting(QPainter &painter, EffectLayer &layer);
// Draws the layer back onto its target once, at the target's opacity and clip.
void drawEffectLayer(QPainter &target, const EffectLayer &layer);

// The shadow of `path` (the target's world coordinates, non-zero fill) in `color`, blurred with a Gaussian of
// deviation radius / 2 and moved by `offset` (both in world units), kept only on `side` of the path.
EffectLayer shadowLayer(const QPainter &target, const QPainterPath &path, const QColor &color, qreal radius,
                        const QPointF &offset, ShadowSide side);

} // namespace pelko

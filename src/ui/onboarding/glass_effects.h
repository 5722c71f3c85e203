#pragma once
// What QPainter lacks for painting glass: offscreen layers at the target's pixel ratio that are drawn back once,
// so that a step's clip and composition stay local, and blurred shadows of any outline, either outside the shape
// (a drop shadow) or inside it (an inner shadow, whose source is everything but the shape).
#include <QImage>
#include <QPointF>
#include <QRect>
#include <QTransform>
#include <optional>
#include <vector>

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

// Opens `painter` on the layer, drawing in the target's world coordinates, antialiased.
void beginLayerPainting(QPainter &painter, EffectLayer &layer);
// Draws the layer back onto its target once, at the target's opacity and clip.
void drawEffectLayer(QPainter &target, const EffectLayer &layer);

// A coverage blurred with one deviation, over the coverage's whole area. A wide blur is kept at a lower resolution:
// each of its pixels stands for `factor` × `factor` of the coverage's, and it is read back by linear interpolation.
// A narrow blur covers only the part of the area its shape reaches, from `origin` (coverage pixels); beyond it the
// blurred coverage is clear.
struct BlurredCoverage {
    qreal sigma = 0;
    int factor = 1;
    QImage image;
    QPoint origin;
};

// The antialiased coverage of a path (non-zero fill) in the target's device pixels, over the path's bounds grown
// by `pad` pixels: rendered once and shared by every shadow of that path.
struct PathCoverage {
    // QImage::Format_Alpha8.
    QImage alpha;
    QRect area;
    // The path's own bounds within it, a pixel of antialiasing included.
    QRect shape;
    // The target's world coordinates to device pixels.
    QTransform device;
    // Blurs made so far: shadows of one deviation (on either side, at any offset) share one.
    mutable std::vector<BlurredCoverage> blurred;
};
PathCoverage pathCoverage(const QPainter &target, const QPainterPath &path, int pad);
// The pad a shadow of `radius` and `offset` (world units) needs so that the coverage's edges never show in it.
int shadowPad(const QPainter &target, qreal radius, const QPointF &offset);
// A clear layer over the coverage's area, or over the part of it within `area`.
EffectLayer layerOver(const QPainter &target, const PathCoverage &coverage);
EffectLayer layerOver(const QPainter &target, const PathCoverage &coverage, const QRect &area);
// A clear layer over what a coverage of `path` with `pad` would cover, without rendering the path.
EffectLayer layerAround(const QPainter &target, const QPainterPath &path, int pad);

// A round mask in world coordinates: fully open at its centre, 0.75 half-way out and closed at `radius`.
struct RoundMask {
    QPointF centre;
    qreal radius = 0;
};

// Composites onto `layer` (made by layerOver from the same coverage, over any part of it), over what it holds, the shadow of the path
// in `color`: blurred with a Gaussian of deviation radius / 2 and moved by `offset` (both in world units), kept
// only on `side` of the path and, when given, under `mask`. An outside shadow's source is the path; an inside
// one's is everything but the path.
void addShadow(EffectLayer &layer, const PathCoverage &coverage, const QColor &color, qreal radius,
               const QPointF &offset, ShadowSide side, const std::optional<RoundMask> &mask = std::nullopt);

} // namespace pelko

/*
 * Works out the outline of the L and paints it as glass. The metrics turn a view size into lengths
 * that follow from one base width. The outline is built clockwise from those lengths and from
 * edges that may be in motion, its round corners added as tangent arcs. Painting zooms the outline
 * and draws it directly at full opacity, or through a layer when the logo is partly transparent.
 * No state is kept between calls, so each frame starts from the metrics and edges it is given.
 */
#include "ui/onboarding/logo_glass.h"

#include "ui/onboarding/glass_effects.h"
#include "ui/onboarding/glass_tone.h"

#include <QPainter>
#include <QTransform>
#include <algorithm>
#include <cmath>
#include <numbers>

namespace pelko {

namespace logo_glass_detail {

constexpr qreal kDesignHeight = 820;
constexpr qreal kMaximumLineScale = 1.2;
// Room around the outline for the drop shadow, in design units.
constexpr qreal kShadowReach = 120;

qreal length(const QPointF &v)
{
    return std::hypot(v.x(), v.y());
}

// The angle of `point` around `centre` as QPainterPath::arcTo counts it: degrees, counter-clockwise on screen.
qreal arcAngle(const QPointF &centre, const QPointF &point)
{
    return std::atan2(-(point.y() - centre.y()), point.x() - centre.x()) * 180 / std::numbers::pi;
}

// Scales by `scale` about `pivot`.
QTransform zoomAbout(const QPointF &pivot, qreal scale)
{
    // QTransform products apply the left factor first: the pivot goes to the origin, the scale
    // acts there, and the pivot moves back, so the zoom leaves it in place.
    return QTransform::fromTranslate(-pivot.x(), -pivot.y()) * QTransform::fromScale(scale, scale)
        * QTransform::fromTranslate(pivot.x(), pivot.y());
}

} // namespace logo_glass_detail

LogoMetrics::LogoMetrics(const QSizeF &size)
{
    // A view of 500 by 400 gives 400 * 0.29 = 116; one of 300 by 300 gives 87 and is raised to 96.
    lw = std::clamp(std::min(size.width(), size.height()) * 0.29, kMinimumWidth, kMaximumWidth);
    lh = 1.32 * lw;
    stem = 0.335 * lw;
    arm = 0.31 * lw;
    outer = 0.15 * lw;
    inner = 0.105 * lw;
    left = size.width() / 2 - lw / 2 + 0.05 * lw;
    top = size.height() / 2 - lh / 2 - 0.03 * lh;
    bottom = top + lh;
    right = left + lw;
    center = QPointF(size.width() / 2, size.height() / 2);
}

// The tangent points lie radius / tan(angle / 2) from the corner, which for a right angle is the
// radius itself. They are not limited to the two sides, so the caller keeps the radius within both
// lengths, as LogoLShape::path does with its minimums.
void addTangentArc(QPainterPath &path, const QPointF &corner, const QPointF &toward, qreal radius)
{
    using namespace logo_glass_detail;
    const QPointF from = path.currentPosition();
    const QPointF a = from - corner;
    const QPointF b = toward - corner;
    const qreal la = length(a);
    const qreal lb = length(b);
    if (radius <= 0 || la <= 0 || lb <= 0) {
        path.lineTo(corner);
        return;
    }
    const QPointF u1 = a / la;
    const QPointF u2 = b / lb;
    // Rounding can push the product of two unit vectors just past 1, where acos returns NaN.
    const qreal cosine = std::clamp(QPointF::dotProduct(u1, u2), -1.0, 1.0);
    const qreal angle = std::acos(cosine);
    // Straight on or straight back: no corner to round.
    if (angle < 1e-9 || std::numbers::pi - angle < 1e-9) {
        path.lineTo(corner);
        return;
    }
    const qreal reach = radius / std::tan(angle / 2);
    const QPointF start = corner + u1 * reach;
    const QPointF end = corner + u2 * reach;
    const QPointF bisector = (u1 + u2) / length(u1 + u2);
    const QPointF centre = corner + bisector * (radius / std::sin(angle / 2));
    path.lineTo(start);
    const qreal startAngle = arcAngle(centre, start);
    qreal sweep = arcAngle(centre, end) - startAngle;
    // Takes the short way round: from -90 to 180 degrees the difference is 270, which becomes -90,
    // a quarter turn clockwise.
    while (sweep > 180)
        sweep -= 360;
    while (sweep < -180)
        sweep += 360;
    path.arcTo(QRectF(centre.x() - radius, centre.y() - radius, 2 * radius, 2 * radius), startAngle, sweep);
}

LogoLShape LogoLShape::finished(const LogoMetrics &metrics)
{
    return LogoLShape{metrics, metrics.top, metrics.bottom, metrics.right, 0};
}

QPainterPath LogoLShape::path() const
{
    QPainterPath path;
    const qreal h = bottom - top;
    // Written as a negation so that a NaN height also gives the empty path.
    if (!(h > 0.5))
        return path;
    const qreal x0 = m.left + tail;
    const qreal w = std::min(right - x0, m.stem);
    if (!(w > 0.5))
        return path;
    const qreal x1 = x0 + w;
    const qreal xR = std::max(right, x1);
    const qreal reach = xR - x1;
    // How far the arm has grown, full once its reach equals its thickness. With a stem of 33.5, an
    // arm of 31 and a reach of 15.5, p is 0.5: the outer radius is halfway from 16.75 to m.outer
    // and the arm's end radius has halved to 8.375.
    const qreal p = std::min<qreal>(m.arm >= 1 ? reach / m.arm : reach, 1);
    // While the outline is shorter than the arm is thick, yA sits at the top, which makes the
    // inner radius 0.
    const qreal yA = std::max(top, bottom - m.arm);
    const qreal rI = std::min({yA - top, reach, m.inner});
    const qreal rO = std::min(w / 2 + (m.outer - w / 2) * p, h / 2);
    const qreal rE = std::min((1 - p) * w / 2, h / 2);

    path.moveTo(x0, top);
    path.lineTo(x1, top);
    if (rI > 0.5)
        addTangentArc(path, QPointF(x1, yA), QPointF(xR, yA), rI);
    else
        path.lineTo(x1, yA);
    path.lineTo(xR, yA);
    if (rE > 0.5)
        addTangentArc(path, QPointF(xR, bottom), QPointF(x0, bottom), rE);
    else
        path.lineTo(xR, bottom);
    addTangentArc(path, QPointF(x0, bottom), QPointF(x0, top), rO);
    path.closeSubpath();
    return path;
}

QTransform LogoLGlass::designTransform() const
{
    const LogoMetrics &m = shape.m;
    const qreal k = m.lh / logo_glass_detail::kDesignHeight;
    return QTransform::fromScale(k, k) * QTransform::fromTranslate(m.left + m.lw / 2, (m.top + m.bottom) / 2)
        * logo_glass_detail::zoomAbout(pivot, scale);
}

void LogoLGlass::paint(QPainter &painter, qreal opacity) const
{
    using namespace logo_glass_detail;
    const QPainterPath outline = shape.path();
    if (outline.isEmpty() || !(opacity > 0))
        return;
    // The outline is already in view points and needs the zoom alone; T also carries the step from
    // design units.
    const QPainterPath P = zoomAbout(pivot, scale).map(outline);
    const QTransform T = designTransform();
    const qreal k = shape.m.lh / kDesignHeight;
    const qreal S = std::min(k * scale, kMaximumLineScale);
    const GlassTone &tone = GlassTone::forScheme(scheme);
    if (opacity >= 1) {
        painter.save();
        painter.setRenderHint(QPainter::Antialiasing);
        paintGlass(painter, P, T, tone, S, detail);
        painter.restore();
        return;
    }
    // The shadow, body and highlights fade together: composed on a layer of their own, drawn back once.
    EffectLayer layer = layerAround(painter, P, shadowPad(painter, kShadowReach * S, QPointF(0, 34 * S)));
    if (layer.isNull())
        return;
    {
        // This painter must end before the layer is drawn, hence the inner block.
        QPainter layerPainter;
        beginLayerPainting(layerPainter, layer);
        paintGlass(layerPainter, P, T, tone, S, detail);
    }
    painter.save();
    // Multiplied, so an opacity the caller has already set on the painter still counts.
    painter.setOpacity(painter.opacity() * opacity);
    drawEffectLayer(painter, layer);
    painter.restore();
}

} // namespace pelko

#pragma once
// The logo: a capital L whose outline comes from a few proportions of one base length, painted as tinted glass.
// LogoMetrics places the L in a view of a given size; LogoLShape is the outline for four moving edges, which the
// launch card animates; LogoLGlass paints an outline as glass, zoomed about a fixed point, with a level of detail
// between the full glass and the flat glass with a light rim. Lengths are in the view's points, y downward.
#include "ui/kit/adaptive_color.h"

#include <QPainterPath>
#include <QPointF>
#include <QSizeF>

class QPainter;

namespace pelko {

struct LogoMetrics {
    // Width of the L's box: 0.29 of the view's shorter side, kept within 96...170.
    qreal lw = 0;
    qreal lh = 0;
    qreal stem = 0;
    qreal arm = 0;
    qreal outer = 0;
    qreal inner = 0;
    qreal left = 0;
    qreal top = 0;
    qreal bottom = 0;
    qreal right = 0;
    QPointF center;

    static constexpr qreal kMinimumWidth = 96;
    static constexpr qreal kMaximumWidth = 170;

    // The box centred in the view, then moved right by 5 % of its width and up by 3 % of its height.
    explicit LogoMetrics(const QSizeF &size);
    LogoMetrics() = default;
};

// Adds to `path` a line from its current point toward `corner`, then an arc of `radius` tangent to both that line
// and the line from `corner` to `toward`, ending on the latter. A radius of 0 or less, or three points on one
// line, give a line to the corner.
void addTangentArc(QPainterPath &path, const QPointF &corner, const QPointF &toward, qreal radius);

struct LogoLShape {
    LogoMetrics m;
    // The outline's current upper and lower edges, the right end of its arm, and a shift of the stem's left edge.
    qreal top = 0;
    qreal bottom = 0;
    qreal right = 0;
    qreal tail = 0;

    // The finished L of `metrics`.
    static LogoLShape finished(const LogoMetrics &metrics);
    // Empty while the outline has no height or no stem (0.5 points or less). A stem without reach is a bar with a
    // round lower end; as the arm grows its end squares off and the corners take their full radii.
    QPainterPath path() const;
};

struct LogoLGlass {
    // 1 the full glass, 0 the flat glass with a light rim.
    qreal detail = 1;
    LogoLShape shape;
    // The zoom about `pivot`.
    qreal scale = 1;
    QPointF pivot;
    ColorScheme scheme = ColorScheme::light;

    // The glass is designed in units of lh / 820 around the centre of the finished L's box; this maps them to the
    // view, zoom included.
    QTransform designTransform() const;
    // One frame, in the glass tone of the theme in effect; nothing for an empty outline. Below an opacity of 1
    // the whole logo is composed first and faded as one picture.
    void paint(QPainter &painter, qreal opacity = 1) const;
};

} // namespace pelko

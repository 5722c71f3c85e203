#include "ui/kit/shape_paths.h"

#include <algorithm>

namespace pelko {
namespace shape_paths_detail {

// The continuous corner starts this many radii from the corner and bends more gently than a quarter circle;
// its midpoint lies where a circular arc's would.
constexpr qreal kReach = 1.28;
constexpr qreal kHandle = 0.9067;

} // namespace shape_paths_detail

QPainterPath continuousRoundedRect(const QRectF &rect, qreal radius)
{
    QPainterPath path;
    const qreal shorter = std::min(rect.width(), rect.height());
    if (radius <= 0 || shorter <= 0) {
        path.addRect(rect);
        return path;
    }
    const qreal reach = shape_paths_detail::kReach * radius;
    if (2 * reach > shorter) {
        const qreal r = std::min(radius, shorter / 2);
        path.addRoundedRect(rect, r, r);
        return path;
    }
    const qreal handle = (shape_paths_detail::kReach - shape_paths_detail::kHandle) * radius;
    const qreal l = rect.left(), t = rect.top(), r = rect.right(), b = rect.bottom();
    path.moveTo(l + reach, t);
    path.lineTo(r - reach, t);
    path.cubicTo(r - handle, t, r, t + handle, r, t + reach);
    path.lineTo(r, b - reach);
    path.cubicTo(r, b - handle, r - handle, b, r - reach, b);
    path.lineTo(l + reach, b);
    path.cubicTo(l + handle, b, l, b - handle, l, b - reach);
    path.lineTo(l, t + reach);
    path.cubicTo(l, t + handle, l + handle, t, l + reach, t);
    path.closeSubpath();
    return path;
}

QPainterPath capsulePath(const QRectF &rect)
{
    QPainterPath path;
    const qreal r = std::min(rect.width(), rect.height()) / 2;
    path.addRoundedRect(rect, r, r);
    return path;
}

} // namespace pelko

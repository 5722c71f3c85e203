/*
 * Splits a rectangle into one or two inset rounded islands and builds the outline from that same
 * split, so the two agree.
 */
#include "ui/kit/island_pair.h"

#include "ui/kit/shape_paths.h"

#include <algorithm>

namespace pelko {

QList<IslandShape> IslandPair::islands(const QRectF &rect) const
{
    // Taking the inset off the radius too keeps the inset corners concentric with the outer ones.
    const qreal r0 = std::max(radius - insetAmount, 0.0);
    const auto inset = [this](const QRectF &r) {
        return r.adjusted(insetAmount, insetAmount, -insetAmount, -insetAmount);
    };
    if (panel <= 0.5)
        return {IslandShape{inset(rect), r0}};

    QList<IslandShape> shapes;
    // With a 1000 wide rect, panel 260 and gap 8, main spans 0 to 740 and side 748 to 1000. While
    // the panel is no wider than the gap, this is 0 and the loop skips the side.
    const qreal sideWidth = panel - std::min(panel, gap);
    const QRectF main(rect.left(), rect.top(), std::max(rect.width() - panel, 0.0), rect.height());
    const QRectF side(rect.right() - sideWidth, rect.top(), sideWidth, rect.height());
    for (const QRectF &island : {main, side}) {
        if (island.width() <= 1)
            continue;
        const QRectF inner = inset(island);
        // A narrow island keeps round ends rather than corners wider than itself.
        shapes.append(IslandShape{inner, std::min(inner.width() / 2, r0)});
    }
    return shapes;
}

QPainterPath IslandPair::path(const QRectF &rect) const
{
    QPainterPath path;
    for (const IslandShape &island : islands(rect))
        path.addPath(continuousRoundedRect(island.rect, island.cornerRadius));
    return path;
}

} // namespace pelko

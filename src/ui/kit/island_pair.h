#pragma once
// The outline of the main window's floating islands: the page area and, when a side panel is open, the panel beside
// it, as separate rounded rectangles a gap apart.
#include <QList>
#include <QPainterPath>
#include <QRectF>

namespace pelko {

struct IslandShape {
    QRectF rect;
    qreal cornerRadius = 0;
    bool operator==(const IslandShape &) const = default;
};

struct IslandPair {
    // Corner radius before the inset is taken off.
    qreal radius = 0;
    // Width taken from the trailing edge for the side island, gap included; 0.5 or less: no side island.
    qreal panel = 0;
    qreal gap = 0;
    // Taken off each island on all four sides.
    qreal insetAmount = 0;

    // The islands drawn in `rect`, main island first; an island 1 point wide or less is left out.
    QList<IslandShape> islands(const QRectF &rect) const;
    QPainterPath path(const QRectF &rect) const;
    bool operator==(const IslandPair &) const = default;
};

} // namespace pelko

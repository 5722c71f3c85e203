#pragma once
// The background of controls that float over a page, such as the find bar: a capsule of the regular material over
// a capsule of the theme's surface colour, with a faint shadow under it.
#include <QRectF>

class QPainter;

namespace pelko {

struct FloatingGlass {
    // Paints the background into `rect` (the capsule's own rectangle; the shadow reaches below it).
    static void paint(QPainter &painter, const QRectF &rect);
    // Room the shadow needs around the capsule.
    static constexpr qreal kShadowRadius = 8;
    static constexpr qreal kShadowOffset = 2;
};

} // namespace pelko

/*
 * Paints a capsule as a shadow and two see-through fills over the same path, so the order of the
 * three decides what shows through what.
 */
#include "ui/transcript/floating_glass.h"

#include "ui/kit/adaptive_color.h"
#include "ui/kit/shape_paths.h"
#include "ui/kit/surfaces.h"
#include "ui/kit/shadow.h"
#include "ui/kit/theme_colors.h"

#include <QPainter>

namespace pelko {

void FloatingGlass::paint(QPainter &painter, const QRectF &rect)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // Half the height as radius turns both ends into semicircles: a 34 high rectangle gets 17.
    const qreal radius = rect.height() / 2;
    paintShadow(painter, rect, radius, QColor(0, 0, 0, int(0.06 * 255)), kShadowRadius, QPointF(0, kShadowOffset));
    painter.fillPath(continuousRoundedRect(rect, radius), themeSurfaceColor().withOpacity(0.6).color());
    // The regular material, letting a little of the page through.
    painter.fillPath(continuousRoundedRect(rect, radius), regularMaterial().withOpacity(0.85).color());
    painter.restore();
}

} // namespace pelko

/*
 * Paints a rounded translucent card with its shadow inside the widget's own bounds. The
 * constructor turns the shadow's reach into contents margins, and painting takes the card's shape
 * back from them, so children in a layout stay on the card.
 */
#include "ui/sidebar/support/sidebar_glass.h"

#include "ui/kit/appearance.h"
#include "ui/kit/shape_paths.h"
#include "ui/kit/theme_colors.h"

#include <QPainter>
#include <QPainterPath>
#include <cmath>

namespace pelko {

SidebarCardGlass::SidebarCardGlass(QWidget *parent)
    : QWidget(parent)
{
    const QMarginsF reach = shadowMargins({cardShadow()});
    // Rounded up to whole points, since a margin even a fraction too small would clip the shadow
    // at the widget's edge.
    setContentsMargins(int(std::ceil(reach.left())), int(std::ceil(reach.top())), int(std::ceil(reach.right())),
                       int(std::ceil(reach.bottom())));
    repaintOnColorChange(this);
}

Shadow SidebarCardGlass::cardShadow()
{
    return Shadow{themeShadowColor().withOpacity(0.08), 1.5, QPointF(0, 1)};
}

QRectF SidebarCardGlass::cardRect() const
{
    return QRectF(contentsRect());
}

void SidebarCardGlass::paintEvent(QPaintEvent *)
{
    const ColorScheme scheme = Appearance::currentColorScheme();
    const QRectF shape = cardRect();
    QPainter painter(this);
    paintShadows(painter, shape, kRadius, {cardShadow()}, scheme);
    painter.setRenderHint(QPainter::Antialiasing);
    const QPainterPath path = continuousRoundedRect(shape, kRadius);
    // With opaque theme colours the two layers together cover 1 - 0.4 × 0.15 = 94 %.
    painter.fillPath(path, themeSurfaceColor().withOpacity(0.6).resolved(scheme));
    // Qt cannot blur what lies behind a window; the panel fill stands for the material.
    painter.fillPath(path, themePanelFill().withOpacity(0.85).resolved(scheme));
}

} // namespace pelko

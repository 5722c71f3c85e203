#include "ui/shell/toolbar_glass_button_style.h"

#include "ui/kit/appearance.h"
#include "ui/kit/shape_paths.h"
#include "ui/kit/theme_colors.h"

#include <QPainter>

namespace pelko {

namespace toolbar_glass_button_style_detail {

QRectF circleIn(const QRectF &rect)
{
    const qreal side = std::min(rect.width(), rect.height());
    return QRectF(rect.center() - QPointF(side / 2, side / 2), QSizeF(side, side));
}

} // namespace toolbar_glass_button_style_detail

std::optional<QColor> ToolbarGlassButtonStyle::foreground(const ButtonState &state) const
{
    const ColorScheme scheme = Appearance::currentColorScheme();
    QColor color = (state.enabled ? primaryTextColor() : secondaryTextColor()).resolved(scheme);
    // A disabled symbol (Forward with nothing ahead) is told apart by its grey, yet still read against the bar at
    // 3:1 in light and dark; at under half strength it faded to under 2:1.
    color.setAlphaF(color.alphaF() * (state.enabled ? 0.78 : 0.85));
    return color;
}

void ToolbarGlassButtonStyle::paintBackground(QPainter &painter, const QRectF &rect, const ButtonState &state) const
{
    const ColorScheme scheme = Appearance::currentColorScheme();
    if (m_shape == Shape::circle)
        painter.fillPath(capsulePath(rect), themePanelHoverFill().resolved(scheme));
    if (!showsHoverCircle(state))
        return;
    QColor hover = primaryTextColor().resolved(scheme);
    hover.setAlphaF(0.06);
    painter.setPen(Qt::NoPen);
    painter.setBrush(hover);
    painter.drawEllipse(toolbar_glass_button_style_detail::circleIn(rect));
}

QPainterPath ToolbarGlassButtonStyle::contentShape(const QRectF &rect) const
{
    QPainterPath path;
    path.addEllipse(toolbar_glass_button_style_detail::circleIn(rect));
    return path;
}

} // namespace pelko

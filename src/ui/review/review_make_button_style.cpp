/*
 * Paints the brand capsule in its enabled and disabled looks and supplies its shadow, which
 * follows a flag of its own rather than the painted state.
 */
#include "ui/review/review_make_button_style.h"

#include "ui/kit/theme_colors.h"

#include <QPainter>
#include <QPainterPath>

namespace pelko {

ReviewMakeButtonStyle::ReviewMakeButtonStyle(qreal padding, qreal minimumWidth, bool shadow)
    : ReviewCapsuleStyle(TextStyle{16, FontWeight::semibold}, padding, kHeight, themeOnBrandColor(),
                         themeBrandColor()),
      m_minimumWidth(minimumWidth), m_shadow(shadow)
{
}

void ReviewMakeButtonStyle::paintBackground(QPainter &painter, const QRectF &rect, const ButtonState &state) const
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // The same contentShape() serves both looks, so only the colour changes with the state.
    painter.fillPath(contentShape(rect), (state.enabled ? fill() : themePanelHoverFill()).color());
    painter.restore();
}

std::optional<QColor> ReviewMakeButtonStyle::foreground(const ButtonState &state) const
{
    // Off, its label and symbol stand on the panel's hover fill, where the usual disabled grey reads under 3:1.
    return (state.enabled ? foregroundColor() : secondaryTextColor()).color();
}

QList<Shadow> ReviewMakeButtonStyle::shadows() const
{
    // No ButtonState arrives here, so whoever enables or disables the button has to call
    // setEnabledLook() as well, or the shadow stays as it was.
    if (!hasShadowOn())
        return {};
    return {Shadow{themeBrandColor().withOpacity(0.22), 12, QPointF(0, 5)}};
}

} // namespace pelko

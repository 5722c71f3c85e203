/*
 * Paints the surfaces and picks the text colours of the button styles. The methods keep nothing
 * between calls: each takes the button's momentary state and resolves theme colours against the
 * current light or dark scheme, so a repaint is enough to pick up a new look. Primary buttons and
 * primary pills share buttonFill, and the toolbar pill runs both its text and its surface through
 * one brightness value.
 */
#include "ui/kit/button_styles.h"

#include "ui/kit/adaptive_gradient.h"
#include "ui/kit/appearance.h"
#include "ui/kit/dynamic_color.h"
#include "ui/kit/shape_paths.h"
#include "ui/kit/theme_colors.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

namespace pelko {
namespace button_styles_detail {

ColorScheme scheme()
{
    return Appearance::currentColorScheme();
}

// The theme's button gradient from top to bottom of `rect`, or a flat tint, each colour brightened by `amount`.
QBrush buttonFill(const std::optional<AdaptiveColor> &tint, const QRectF &rect, qreal amount)
{
    if (tint)
        return adjustedBrightness(tint->resolved(scheme()), amount);
    QLinearGradient gradient =
        themeButtonGradient().linearGradient(rect.topLeft(), rect.bottomLeft(), scheme());
    // stops() returns a copy, so the brightened colours take effect only once they are set back on
    // the gradient.
    QGradientStops stops = gradient.stops();
    for (QGradientStop &stop : stops)
        stop.second = adjustedBrightness(stop.second, amount);
    gradient.setStops(stops);
    return gradient;
}

} // namespace button_styles_detail

std::optional<QColor> PrimaryButtonStyle::foreground(const ButtonState &) const
{
    return m_tint ? QColor(Qt::white) : themeOnBrandColor().resolved(button_styles_detail::scheme());
}

qreal PrimaryButtonStyle::backgroundOpacity(const ButtonState &state)
{
    // Disabled is tested first, so a button that is both disabled and pressed gets 0.4.
    if (!state.enabled)
        return 0.4;
    return state.pressed ? 0.8 : 1.0;
}

void PrimaryButtonStyle::paintBackground(QPainter &painter, const QRectF &rect, const ButtonState &state) const
{
    painter.save();
    // Multiplied rather than set, to keep a fade already on the painter: 0.5 outside and 0.8 for
    // the press give 0.4. The save and restore around it keep the fade off whatever is painted
    // next.
    painter.setOpacity(painter.opacity() * backgroundOpacity(state));
    painter.fillPath(continuousRoundedRect(rect, 9), button_styles_detail::buttonFill(m_tint, rect, 0));
    painter.restore();
}

std::optional<QColor> SecondaryButtonStyle::foreground(const ButtonState &state) const
{
    return (state.enabled ? primaryTextColor() : secondaryTextColor()).resolved(button_styles_detail::scheme());
}

void SecondaryButtonStyle::paintBackground(QPainter &painter, const QRectF &rect, const ButtonState &state) const
{
    const AdaptiveColor fill = state.pressed ? themePressedFill() : themePanelFill();
    painter.fillPath(continuousRoundedRect(rect, 10), fill.resolved(button_styles_detail::scheme()));
}

std::optional<QColor> IconButtonStyle::foreground(const ButtonState &) const
{
    return secondaryTextColor().resolved(button_styles_detail::scheme());
}

void IconButtonStyle::paintBackground(QPainter &painter, const QRectF &rect, const ButtonState &state) const
{
    std::optional<AdaptiveColor> fill;
    // Pressed wins over hovered, since the pointer is usually still over the button during a
    // press. With neither, nothing is painted and the background shows through.
    if (state.pressed)
        fill = themePressedFill();
    else if (state.hovered)
        fill = themePanelHoverFill();
    if (fill)
        painter.fillPath(continuousRoundedRect(rect, 8), fill->resolved(button_styles_detail::scheme()));
}

qreal ToolbarPillStyle::brightness(const ButtonState &state) const
{
    const qreal hover = m_kind == Kind::primary ? 0.04 : -0.015;
    // The hover share fades out as the press fades in, so the two don't add up. A primary pill
    // fully hovered and half pressed gets 0.5 * -0.06 + 0.5 * 0.04 = -0.01; fully pressed, any
    // kind gets -0.06 whatever the hover.
    return state.pressAmount * -0.06 + (1.0 - state.pressAmount) * state.hoverAmount * hover;
}

std::optional<QColor> ToolbarPillStyle::foreground(const ButtonState &state) const
{
    const ColorScheme scheme = button_styles_detail::scheme();
    QColor color;
    switch (m_kind) {
    case Kind::secondary: color = dynamicColor(0x3A3A3C, 0xD4D4D8).resolved(scheme); break;
    case Kind::neutral: color = secondaryTextColor().resolved(scheme); break;
    case Kind::primary: color = m_tint ? QColor(Qt::white) : themeOnBrandColor().resolved(scheme); break;
    }
    // The same amount is applied to the surface in paintBackground, so text and pill darken or
    // lighten together.
    return adjustedBrightness(color, brightness(state));
}

void ToolbarPillStyle::paintBackground(QPainter &painter, const QRectF &rect, const ButtonState &state) const
{
    const ColorScheme scheme = button_styles_detail::scheme();
    const qreal amount = brightness(state);
    const QPainterPath capsule = capsulePath(rect);
    switch (m_kind) {
    case Kind::secondary: {
        // Hover acts twice on this kind: it blends the panel fill towards the hover fill, and the
        // brightness is then added to the blend.
        const QColor fill =
            mixedColor(themePanelFill().resolved(scheme), themePanelHoverFill().resolved(scheme), state.hoverAmount);
        painter.fillPath(capsule, adjustedBrightness(fill, amount));
        break;
    }
    case Kind::neutral:
        painter.fillPath(capsule, adjustedBrightness(themePanelHoverFill().resolved(scheme), amount));
        break;
    case Kind::primary: {
        painter.fillPath(capsule, button_styles_detail::buttonFill(m_tint, rect, amount));
        // A gloss over the upper half.
        QLinearGradient gloss(rect.topLeft(), QPointF(rect.left(), rect.center().y()));
        gloss.setColorAt(0, adjustedBrightness(glossColor().resolved(scheme), amount));
        // The gradient ends at mid-height fully transparent, and Qt extends the last colour past
        // the end. Filling the whole capsule therefore leaves the lower half as it was.
        gloss.setColorAt(1, QColor::fromRgbF(1, 1, 1, 0));
        painter.fillPath(capsule, gloss);
        break;
    }
    }
}

QList<Shadow> ToolbarPillStyle::shadows() const
{
    if (m_kind != Kind::primary)
        return {};
    return {{themeBrandColor().withOpacity(0.22), 4, {0, 1}}};
}

QPainterPath ToolbarPillStyle::contentShape(const QRectF &rect) const
{
    return capsulePath(rect);
}

QPainterPath CircleBounceStyle::contentShape(const QRectF &rect) const
{
    QPainterPath circle;
    // The ellipse touches the sides of the rectangle and is a true circle only when that is
    // square. In a 40 by 40 button the point (2, 2) is about 25 from the centre, beyond the radius
    // of 20, and so outside.
    circle.addEllipse(rect);
    return circle;
}

} // namespace pelko

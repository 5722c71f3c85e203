/*
 * Resolves the colours of onboarding buttons and paints their plates. A filled button gets the
 * brand fill in paintBackground and OnboardingGlass::paint then returns at once; a plain one skips
 * that fill and gets the regular material from the same call, so one fill lands per paint. Both
 * fills and contentShape build the same rounded rectangle with kCornerRadius, which keeps the
 * clickable outline equal to the painted one.
 */
#include "ui/onboarding/onboarding_button_style.h"

#include "ui/kit/appearance.h"
#include "ui/kit/shape_paths.h"
#include "ui/kit/surfaces.h"
#include "ui/kit/theme_colors.h"

#include <QPainter>

namespace pelko {

std::optional<QColor> OnboardingButtonStyle::foreground(const ButtonState &) const
{
    // White in both looks, since the label sits on the brand fill.
    if (m_filled)
        return QColor(Qt::white);
    return primaryTextColor().resolved(Appearance::currentColorScheme());
}

void OnboardingButtonStyle::paintBackground(QPainter &painter, const QRectF &rect, const ButtonState &) const
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    if (m_filled)
        painter.fillPath(continuousRoundedRect(rect, kCornerRadius),
                         themeBrandColor().resolved(Appearance::currentColorScheme()));
    OnboardingGlass::paint(painter, rect, m_filled);
    painter.restore();
}

std::optional<QColor> OnboardingCircleControlStyle::foreground(const ButtonState &) const
{
    return secondaryTextColor().resolved(Appearance::currentColorScheme());
}

QPainterPath OnboardingButtonStyle::contentShape(const QRectF &rect) const
{
    return continuousRoundedRect(rect, kCornerRadius);
}

void OnboardingGlass::paint(QPainter &painter, const QRectF &rect, bool filled)
{
    if (filled)
        return;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillPath(continuousRoundedRect(rect, OnboardingButtonStyle::kCornerRadius),
                     regularMaterial().resolved(Appearance::currentColorScheme()));
    painter.restore();
}

} // namespace pelko

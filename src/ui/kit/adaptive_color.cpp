#include "ui/kit/adaptive_color.h"

#include "ui/kit/appearance.h"

namespace pelko {

AdaptiveColor AdaptiveColor::fromValues(ColorValue light, ColorValue dark)
{
    return AdaptiveColor(QColor::fromRgb(QRgb(light | 0xFF000000u)), QColor::fromRgb(QRgb(dark | 0xFF000000u)));
}

QColor AdaptiveColor::color() const
{
    return resolved(Appearance::currentColorScheme());
}

AdaptiveColor AdaptiveColor::withOpacity(qreal opacity) const
{
    QColor light = m_light;
    QColor dark = m_dark;
    light.setAlphaF(float(m_light.alphaF() * opacity));
    dark.setAlphaF(float(m_dark.alphaF() * opacity));
    return AdaptiveColor(light, dark);
}

} // namespace pelko

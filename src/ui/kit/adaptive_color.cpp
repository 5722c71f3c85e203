/*
 * Colours are kept as a light and dark pair and picked by scheme only when asked for; the two free
 * functions compute a new plain colour channel by channel.
 */
#include "ui/kit/adaptive_color.h"

#include "ui/kit/appearance.h"

#include <algorithm>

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
    // Opacity multiplies what is there, so 0.5 applied twice leaves an opaque colour at 0.25.
    light.setAlphaF(float(m_light.alphaF() * opacity));
    dark.setAlphaF(float(m_dark.alphaF() * opacity));
    return AdaptiveColor(light, dark);
}

QColor mixedColor(const QColor &from, const QColor &to, qreal amount)
{
    // Amount 0 gives the first colour and 1 the second; a channel going from 0.2 to 0.8 at 0.25
    // becomes 0.35.
    const auto channel = [amount](float a, float b) { return a + (b - a) * float(amount); };
    return QColor::fromRgbF(channel(from.redF(), to.redF()), channel(from.greenF(), to.greenF()),
                            channel(from.blueF(), to.blueF()), channel(from.alphaF(), to.alphaF()));
}

QColor adjustedBrightness(const QColor &color, qreal amount)
{
    if (amount == 0)
        return color;
    // A sum past the end of the range stops there: 0.9 plus 0.2 gives 1.0.
    const auto channel = [amount](float value) { return std::clamp(value + float(amount), 0.0f, 1.0f); };
    return QColor::fromRgbF(channel(color.redF()), channel(color.greenF()), channel(color.blueF()), color.alphaF());
}

} // namespace pelko

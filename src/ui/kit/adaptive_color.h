#pragma once
// A colour that follows the appearance: one value for the light look, one for the dark, resolved when drawn.
// Immutable and cheap to copy, so it may be made, kept and resolved on any thread.
#include "model/color_theme.h"

#include <QColor>

namespace pelko {

// The look colours resolve in. `unknown` (a desktop that says neither) draws as light.
enum class ColorScheme : quint8 { unknown, light, dark };

class AdaptiveColor
{
public:
    AdaptiveColor() = default;
    AdaptiveColor(const QColor &light, const QColor &dark) : m_light(light), m_dark(dark) {}
    // Opaque sRGB colours of two 0xRRGGBB values.
    static AdaptiveColor fromValues(ColorValue light, ColorValue dark);
    // The same colour in both looks.
    static AdaptiveColor fixed(const QColor &color) { return AdaptiveColor(color, color); }

    const QColor &light() const { return m_light; }
    const QColor &dark() const { return m_dark; }
    const QColor &resolved(ColorScheme scheme) const { return scheme == ColorScheme::dark ? m_dark : m_light; }
    // Resolved in the application's current look (Appearance); safe from any thread.
    QColor color() const;
    // Both sides with their opacity multiplied by `opacity`.
    AdaptiveColor withOpacity(qreal opacity) const;

    bool operator==(const AdaptiveColor &) const = default;

private:
    QColor m_light;
    QColor m_dark;
};

// `from` moved toward `to` by `amount` (0...1), alpha included.
QColor mixedColor(const QColor &from, const QColor &to, qreal amount);
// `color` with `amount` added to each of its channels, as a brightness adjustment does; alpha kept.
QColor adjustedBrightness(const QColor &color, qreal amount);

} // namespace pelko

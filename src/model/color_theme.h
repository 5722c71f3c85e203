#pragma once
// The colour themes: eight fixed records of light and dark colours, and the integer colour arithmetic every
// themed colour is derived with. Colours are 24-bit sRGB values 0xRRGGBB; how a pair becomes something drawn
// belongs to the UI kit.
#include <QList>
#include <QString>
#include <QStringView>
#include <QtGlobal>
#include <optional>

namespace pelko {

// 0xRRGGBB: red in bits 16 to 23, green 8 to 15, blue 0 to 7; the top byte is zero.
using ColorValue = quint32;

struct ColorPair {
    ColorValue light = 0;
    ColorValue dark = 0;
    bool operator==(const ColorPair &) const = default;
};

// A non-negative real rounded to the nearest whole number, halves away from zero, the way every colour mix rounds:
// add the largest double below one half, then truncate.
int roundedChannel(double value);
// The 8-bit channel at bit `shift` (16, 8 or 0) of `a` and `b`, mixed as (1 - t) * a + t * b, rounded half away
// from zero and shifted back into place.
ColorValue blendChannel(int shift, ColorValue a, ColorValue b, double t);
// All three channels of `a` mixed toward `b` by `t`; t = 0 gives `a`.
ColorValue mixColor(ColorValue a, ColorValue b, double t);

class ColorTheme
{
public:
    struct ButtonStops {
        ColorValue top = 0;
        ColorValue bottom = 0;
    };

    static constexpr QStringView kDefaultId = u"PelkoBlue";
    // Stands in for the light brand colour of "ObsidianGold" in every light-appearance mix.
    static constexpr ColorValue kGoldAccent = 0xC9A14A;

    QString id;
    ColorValue brandL = 0;
    ColorValue brandD = 0;
    ColorValue onL = 0;
    ColorValue onD = 0;
    ButtonStops btnL;
    ButtonStops btnD;
    ColorValue pageL = 0;
    ColorValue pageD = 0;
    QList<ColorValue> meshL;
    QList<ColorValue> meshD;
    ColorValue textL = 0;
    ColorValue textD = 0;

    // A theme is known by its id alone.
    bool operator==(const ColorTheme &other) const { return id == other.id; }

    // The catalogue, in the order the Appearance page shows it; the first one is the default.
    static const QList<ColorTheme> &all();
    // The theme with this id; the default theme when the id is absent or names none.
    static const ColorTheme &theme(std::optional<QStringView> id);

    bool isDefault() const { return id == kDefaultId; }
    // The colour light-appearance mixes lean toward.
    ColorValue accent() const;
    // The page colour under dark backdrops: the page itself for "DeepOcean", else dimmed toward #1E1E22.
    ColorValue pageDim() const;

    // The window backdrop base colours.
    ColorPair backdropColors() const;
    // The four backdrop corners (top-leading, top-trailing, bottom-leading, bottom-trailing), each a light and dark
    // colour; none for the default theme, which has no mesh.
    QList<ColorPair> backdropCorners() const;
    // Card surfaces (the timetable card).
    ColorPair surfaceColors() const;
    // A neutral pair tinted toward the theme; the default theme keeps it as it is.
    ColorPair tinted(ColorValue light, ColorValue dark) const;
    // White with a breath of the brand colour.
    ColorPair glassWhite() const;
    // Very pale brand tints: 90 % toward white in the light look, 75 % in the dark.
    ColorPair paleBrandColors() const;
    // The fixed colour cards glow in and are edged with in the dark look.
    ColorValue glowColor() const;
};

} // namespace pelko

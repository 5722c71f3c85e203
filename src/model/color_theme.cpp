/*
 * Serves a fixed table of colour themes and derives further colours from each theme's own. Colours
 * are packed as 0xRRGGBB and mixed channel by channel, rounding after each mix. Pairs hold the
 * light look first and the dark look second. accent() and pageDim() feed several of the derived
 * colours, so a change to either spreads. The methods returning a single pair bypass mixing for
 * the default theme.
 */
#include "model/color_theme.h"

#include <QHash>
#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace pelko {

// Rounds to the nearest whole number with halves going up: 127.5 gives 128. The addend is the
// largest double below 0.5, because adding 0.5 itself could lift a value just under a half to the
// next integer.
int roundedChannel(double value)
{
    // Mixes of 8-bit channels with t in 0...1 stay in 0...255; the clamp keeps a stray t from wrapping around.
    return std::clamp(int(std::trunc(value + 0.49999999999999994)), 0, 255);
}

// Extracts one channel, mixes it and puts it back at its place; t is the share of b. With shift 8,
// channels 0 and 255 at t 0.5 give 127.5, rounded to 0x80 and returned as 0x8000.
ColorValue blendChannel(int shift, ColorValue a, ColorValue b, double t)
{
    const double first = double((a >> shift) & 0xFF);
    const double second = double((b >> shift) & 0xFF);
    return ColorValue(roundedChannel((1.0 - t) * first + t * second)) << shift;
}

ColorValue mixColor(ColorValue a, ColorValue b, double t)
{
    return blendChannel(16, a, b, t) | blendChannel(8, a, b, t) | blendChannel(0, a, b, t);
}

const QList<ColorTheme> &ColorTheme::all()
{
    // Values are matched by position, so swapped colours would still compile. The methods below
    // compare some ids literally; renaming an id here without changing them would silently move
    // that theme to the general branch.
    static const QList<ColorTheme> themes{
        {u"PelkoBlue"_s, 0x2F86F6, 0x4A8FE7, 0xFFFFFF, 0xFFFFFF, {0x4B97FA, 0x2F7EF2}, {0x6BA6FF, 0x4689F5},
         0xEEF4FF, 0x08142C, {}, {}, 0x2F86F6, 0x7DB0FF},
        {u"Porcelain"_s, 0x3E6FCF, 0x84A6E6, 0xFFFFFF, 0x0E1A33, {0x5482DB, 0x3765C6}, {0xA6BFEC, 0x7FA2E2},
         0xF6F7F9, 0x0B1324, {0xFBFBFC, 0xEEF1F6, 0xF5F6F8, 0xEAEEF4}, {0x13203B, 0x0C1528, 0x151F39, 0x0B1226},
         0x3462C2, 0x98B5EA},
        {u"DeepOcean"_s, 0x18668F, 0x4CC3E0, 0xFFFFFF, 0x02202E, {0x2B7EA6, 0x155D84}, {0x8FE0F2, 0x3FB6D6},
         0xEEF6F9, 0x03192B, {0xD3ECF5, 0xEAF5F9, 0xCCE6EF, 0xE1EFF5}, {0x0A4F6E, 0x042338, 0x0B5570, 0x05213A},
         0x15628A, 0x7FD6EC},
        {u"Sage"_s, 0x4E7D6A, 0x9CC7B3, 0xFFFFFF, 0x0F241B, {0x61907C, 0x4A7764}, {0xB5D8C7, 0x92BFAA},
         0xF2F6F1, 0x0E1D16, {0xDFECE3, 0xF1F5EE, 0xD6E7DC, 0xEAF0E3}, {0x18352A, 0x0F241B, 0x1D3A2E, 0x122A20},
         0x467462, 0xAED3C1},
        {u"Dusk"_s, 0x9A5277, 0xE7A0BE, 0xFFFFFF, 0x2A0F1E, {0xB2678C, 0x924A6F}, {0xF4BDD2, 0xE098B6},
         0xFBF3F2, 0x1A0F1E, {0xFCE0D2, 0xF7E3EC, 0xFBEDE5, 0xEEDDEB}, {0x3B1F3E, 0x25132A, 0x4A2436, 0x2A1530},
         0x934C70, 0xF0B3CC},
        {u"ObsidianGold"_s, 0x9C7426, 0xE6C886, 0x241A08, 0x211807, {0xFCEFCB, 0xC9A253}, {0xF7E4B2, 0xC9A253},
         0xF6F0E2, 0x1A160F, {0xF1E1BC, 0xF9F3E5, 0xEEDDB6, 0xF6EDD8}, {0x3E3119, 0x1C1813, 0x45361C, 0x211D16},
         0x9C7426, 0xEBCF8F},
        {u"Titanium"_s, 0x6C7682, 0xCDD3DA, 0xFFFFFF, 0x15181C, {0xA9B2BC, 0x6A747F}, {0xFAFBFC, 0xAEB6BF},
         0xF1F3F6, 0x16191D, {0xE6EAEE, 0xF8F9FA, 0xDDE2E7, 0xEEF1F4}, {0x272B31, 0x17191D, 0x2D3238, 0x1C1F24},
         0x56606B, 0xD8DEE5},
        {u"AuroraNight"_s, 0x5B5BD6, 0xA3ABFF, 0xFFFFFF, 0x10123A, {0x7270E6, 0x5250CF}, {0xC2C6FF, 0x98A1FF},
         0xF2F2FD, 0x0B0D2A, {0xE3E4FF, 0xEFE9FF, 0xE0F3F0, 0xE9ECFF}, {0x1E1A5A, 0x0D1036, 0x0F2E3A, 0x1A1446},
         0x5050CC, 0xB4BAFF},
    };
    return themes;
}

const ColorTheme &ColorTheme::theme(std::optional<QStringView> id)
{
    const QList<ColorTheme> &themes = all();
    if (id) {
        for (const ColorTheme &theme : themes) {
            if (theme.id == *id)
                return theme;
        }
    }
    // Both an absent and an unknown id end here, which makes the first entry the fallback.
    return themes.first();
}

ColorValue ColorTheme::accent() const
{
    return id == u"ObsidianGold" ? kGoldAccent : brandL;
}

ColorValue ColorTheme::pageDim() const
{
    // Moves the dark page colour 15% towards a fixed grey: a channel of 11 against 30 gives 13.85,
    // so 14. DeepOcean keeps its colour as it is.
    return id == u"DeepOcean" ? pageD : mixColor(pageD, 0x1E1E22, 0.15);
}

ColorPair ColorTheme::backdropColors() const
{
    if (isDefault())
        return {0xEEF3FA, 0x1C1C1E};
    // An amount of 0.0 leaves the ObsidianGold page colour unmixed.
    const double t = id == u"ObsidianGold" ? 0.0 : id == u"Porcelain" ? 0.02 : 0.05;
    return {mixColor(pageL, accent(), t), pageDim()};
}

QList<ColorPair> ColorTheme::backdropCorners() const
{
    // brandL can stand in for accent() here: the two may differ only for ObsidianGold, whose
    // amount is zero.
    const double lightAmount = id == u"ObsidianGold" ? 0.0 : 0.1;
    QList<ColorPair> corners;
    // Stops at the shorter list, so light and dark stay paired, and a theme with an empty mesh
    // gets no corners.
    for (qsizetype i = 0; i < qMin(meshL.size(), meshD.size()); ++i)
        corners.append({mixColor(meshL[i], brandL, lightAmount), mixColor(meshD[i], brandD, 0.06)});
    return corners;
}

ColorPair ColorTheme::surfaceColors() const
{
    if (isDefault())
        return {0xFFFFFF, 0x2C2C2E};
    const double t = id == u"ObsidianGold" ? 0.09 : id == u"Porcelain" ? 0.03 : 0.05;
    // The dark surface builds on the same pageDim() as the backdrop, so both shift together when
    // that colour changes.
    return {mixColor(0xFFFFFF, accent(), t), mixColor(pageDim(), brandD, 0.10)};
}

ColorPair ColorTheme::tinted(ColorValue light, ColorValue dark) const
{
    if (isDefault())
        return {light, dark};
    // The dark colour goes halfway to the page first, and the brand is added last so that its 8%
    // is not halved. With dark 40, page 20 and brand 200, the steps give 30, then 43.6, so 44.
    return {mixColor(light, accent(), 0.09), mixColor(mixColor(dark, pageDim(), 0.5), brandD, 0.08)};
}

ColorPair ColorTheme::glassWhite() const
{
    if (isDefault())
        return {0xFFFFFF, 0xFFFFFF};
    // Both looks start from white; the dark one takes the larger brand share.
    return {mixColor(0xFFFFFF, accent(), 0.10), mixColor(0xFFFFFF, brandD, 0.25)};
}

ColorPair ColorTheme::paleBrandColors() const
{
    if (isDefault())
        return {0xFFFFFF, 0xFFFFFF};
    const auto pale = [](ColorValue colour, double keep, double white) {
        ColorValue result = 0;
        for (const int shift : {16, 8, 0})
            result |= ColorValue(roundedChannel(keep * double((colour >> shift) & 0xFF) + white)) << shift;
        return result;
    };
    // The added amounts are 0.9 and 0.75 of 255, so the shares sum to one and the result stays
    // within a channel. In the light look, channel 0 becomes 230 and 255 stays 255.
    return {pale(accent(), 0.1, 229.5), pale(brandD, 0.25, 191.25)};
}

ColorValue ColorTheme::glowColor() const
{
    static const QHash<QString, ColorValue> glows{
        {u"Porcelain"_s, 0x8FB2F2}, {u"DeepOcean"_s, 0x1FB5D6},    {u"Sage"_s, 0x7FD1A8},
        {u"Dusk"_s, 0xF0A6C6},      {u"ObsidianGold"_s, 0xE6C886}, {u"Titanium"_s, 0xD5DCE4},
        {u"AuroraNight"_s, 0x8FE6D0},
    };
    // PelkoBlue has no entry and glows in its brandD, as would a new theme until it gets one.
    return glows.value(id, brandD);
}

} // namespace pelko

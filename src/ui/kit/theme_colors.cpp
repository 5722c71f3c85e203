/*
 * Turns the current theme into pairs of a light and a dark colour. Themed functions tint or mix
 * the theme's values at each call, and brandDerived() holds the choice between hand-picked and
 * mixed pairs for the brand variants. The fixed colours are local statics, built on first use and
 * returned by reference, so nothing that depends on the theme may go into them. Window and control
 * backgrounds come from the application palette while the default theme is in effect.
 */
#include "ui/kit/theme_colors.h"

#include "ui/kit/dynamic_color.h"
#include "ui/kit/theme_store.h"

#include <QGuiApplication>
#include <QPalette>

namespace pelko {
namespace theme_colors_detail {

// The reference points at the store's own member, which refreshCurrent() overwrites in place. Use
// it within one call and copy whatever has to outlive a theme change.
const ColorTheme &theme()
{
    return ThemeStore::shared().current();
}

// The default theme keeps hand-picked pairs where other themes derive theirs from the brand colour.
AdaptiveColor brandDerived(ColorPair defaultPair, ColorValue lightTarget, double lightT, ColorValue darkTarget,
                           double darkT)
{
    const ColorTheme &current = theme();
    if (current.isDefault())
        return dynamicColor(defaultPair);
    // The looks are mixed separately, so they can move in opposite directions: themeBrandDeep()
    // goes towards black in light and towards white in dark.
    return dynamicColor(mixColor(current.brandL, lightTarget, lightT), mixColor(current.brandD, darkTarget, darkT));
}

bool isObsidianGold()
{
    return theme().id == u"ObsidianGold";
}

} // namespace theme_colors_detail

AdaptiveColor themeSurfaceColor()
{
    const ColorTheme &theme = theme_colors_detail::theme();
    const ColorPair tinted = theme.tinted(0xFFFFFF, 0x1D1D1F);
    // Only the light value takes this second step towards the backdrop; the dark one stays the
    // plain tint.
    return dynamicColor(mixColor(tinted.light, theme.backdropColors().light, 0.45), tinted.dark);
}

AdaptiveColor themePanelFill()
{
    return dynamicColor(theme_colors_detail::theme().tinted(0xF4F5F7, 0x26272B));
}

AdaptiveColor themePanelHoverFill()
{
    return dynamicColor(theme_colors_detail::theme().tinted(0xECEEF1, 0x2E2F34));
}

AdaptiveColor themeBrandLight()
{
    return theme_colors_detail::brandDerived({0x1FB5D8, 0x3AB4CF}, 0xFFFFFF, 0.25, 0xFFFFFF, 0.15);
}

AdaptiveColor themeBrandDeep()
{
    return theme_colors_detail::brandDerived({0x2477E3, 0x5C9CEC}, 0x000000, 0.10, 0xFFFFFF, 0.12);
}

AdaptiveColor themeSoftTint()
{
    // A larger share leaves less of the brand. These 0.90 and 0.84 are paler than the 0.76 and
    // 0.74 of themeSelectedTint(), which keeps a selected row stronger than a highlighted one.
    return theme_colors_detail::brandDerived({0xEBF4FF, 0x1B2A3D}, 0xFFFFFF, 0.90, 0x1C1C1E, 0.84);
}

AdaptiveColor themeSelectedTint()
{
    return theme_colors_detail::brandDerived({0xDCEBFF, 0x22385A}, 0xFFFFFF, 0.76, 0x1C1C1E, 0.74);
}

AdaptiveColor themeShadowColor()
{
    const ColorValue backdrop = theme_colors_detail::theme().backdropColors().light;
    // The light shadow starts from the theme's backdrop and goes 0.75 of the way to black, so it
    // keeps a trace of the theme's hue. The dark shadow is plain black in every theme.
    return dynamicColor(mixColor(mixColor(backdrop, 0x1A2538, 0.09), 0x000000, 0.75), 0x000000);
}

AdaptiveGradient themeBrandFill()
{
    if (theme_colors_detail::isObsidianGold()) {
        return AdaptiveGradient(
            {dynamicColor(0xE0BC6E, 0xFCEFCB), dynamicColor(0xC9A253, 0xE6C786), dynamicColor(0xAE8434, 0xC9A253)});
    }
    const ColorTheme &theme = theme_colors_detail::theme();
    // A single stop, so callers handle a plain brand colour and the gold gradient through the same
    // type.
    return AdaptiveGradient({dynamicColor(theme.brandL, theme.brandD)});
}

AdaptiveGradient themeButtonGradient()
{
    const ColorTheme &theme = theme_colors_detail::theme();
    QList<AdaptiveColor> stops{dynamicColor(theme.btnL.top, theme.btnD.top)};
    // The extra stop has to go in before the bottom one, since the list runs from top to bottom.
    if (theme_colors_detail::isObsidianGold())
        stops.append(dynamicColor(0xE6C786, 0xDDB96F));
    stops.append(dynamicColor(theme.btnL.bottom, theme.btnD.bottom));
    return AdaptiveGradient(std::move(stops));
}

AdaptiveColor themePressedFill()
{
    return dynamicColor(theme_colors_detail::theme().tinted(0xE3E5E9, 0x37383E));
}

AdaptiveColor themeBrandColor()
{
    const ColorTheme &theme = theme_colors_detail::theme();
    return dynamicColor(theme.brandL, theme.brandD);
}

QColor themeBrandOnItsTint(ColorScheme scheme)
{
    constexpr int kLightDarker = 118;
    const QColor brand = themeBrandColor().resolved(scheme);
    // darker(118) divides the HSV value by 1.18, so a brightest channel of 236 becomes 200. A
    // scheme other than light, unknown included, keeps the brand as it was resolved.
    return scheme == ColorScheme::light ? brand.darker(kLightDarker) : brand;
}

AdaptiveColor themeBrandOnItsTint()
{
    return AdaptiveColor(themeBrandOnItsTint(ColorScheme::light), themeBrandOnItsTint(ColorScheme::dark));
}

AdaptiveColor themeOnBrandColor()
{
    const ColorTheme &theme = theme_colors_detail::theme();
    return dynamicColor(theme.onL, theme.onD);
}

AdaptiveColor themeGlassTint(qreal lightOpacity)
{
    QColor light = QColor::fromRgb(QRgb(theme_colors_detail::theme().glassWhite().light | 0xFF000000u));
    // Expects 0 to 1, the range of setAlphaF(). The dark look does not depend on this argument.
    light.setAlphaF(float(lightOpacity));
    return AdaptiveColor(light, QColor::fromRgbF(0, 0, 0, 0.18f));
}

const AdaptiveColor &hairlineColor()
{
    static const AdaptiveColor color = dynamicColor(0x000000, 0xFFFFFF).withOpacity(0.07);
    return color;
}

const AdaptiveColor &dividerColor()
{
    static const AdaptiveColor color = dynamicColor(0xE6E6E3, 0x3A3A3D);
    return color;
}

const AdaptiveColor &dangerColor()
{
    static const AdaptiveColor color = dynamicColor(0xD93025, 0xFF5A4F);
    return color;
}

const AdaptiveColor &glossColor()
{
    static const AdaptiveColor color(QColor::fromRgbF(1, 1, 1, 0.22f), QColor::fromRgbF(1, 1, 1, 0.08f));
    return color;
}

const AdaptiveColor &inactiveGlassTint()
{
    static const AdaptiveColor color = dynamicColor(0xC4C4C9, 0x3A3A40);
    return color;
}

const AdaptiveColor &primaryTextColor()
{
    static const AdaptiveColor color(QColor::fromRgbF(0, 0, 0, 0.85f), QColor::fromRgbF(1, 1, 1, 0.85f));
    return color;
}

const AdaptiveColor &secondaryTextColor()
{
    static const AdaptiveColor color(QColor::fromRgbF(0, 0, 0, 0.5f), QColor::fromRgbF(1, 1, 1, 0.55f));
    return color;
}

const AdaptiveColor &tertiaryTextColor()
{
    // Scales the secondary colour's own alpha, 0.5 × 0.6 and 0.55 × 0.6, so a change to that
    // colour moves this one too.
    static const AdaptiveColor color = secondaryTextColor().withOpacity(0.6);
    return color;
}

const AdaptiveColor &disabledTextColor()
{
    static const AdaptiveColor color(QColor::fromRgbF(0, 0, 0, 0.44f), QColor::fromRgbF(1, 1, 1, 0.38f));
    return color;
}

std::array<AdaptiveColor, 2> dayPhaseSymbolGradient(DayPhase phase)
{
    // Each pair holds the light and dark value of one stop, not the two ends of the gradient: dawn
    // runs from 0xFFC233 to 0xFF8A1F in light and from 0xFFD25C to 0xFF9F45 in dark.
    const auto stops = [](ColorPair start, ColorPair end) {
        return std::array<AdaptiveColor, 2>{dynamicColor(start), dynamicColor(end)};
    };
    switch (phase) {
    case DayPhase::dawn:
    case DayPhase::morning:
    case DayPhase::afternoon: return stops({0xFFC233, 0xFFD25C}, {0xFF8A1F, 0xFF9F45});
    case DayPhase::midday: return stops({0xFFB020, 0xFFC145}, {0xF0402A, 0xFF5C40});
    case DayPhase::evening: return stops({0xFF9A3C, 0xFFAE5C}, {0xD9486E, 0xF06A8C});
    case DayPhase::night:
    // Both stops are equal, so the night symbol comes out in one flat colour.
    case DayPhase::lateNight: return stops({0xE8A93A, 0xF5C542}, {0xE8A93A, 0xF5C542});
    }
    // A new DayPhase value needs its own case above: the compiler may assume this point is never
    // reached.
    Q_UNREACHABLE();
    return stops({0xE8A93A, 0xF5C542}, {0xE8A93A, 0xF5C542});
}

AdaptiveColor themeWindowBackground()
{
    const ColorTheme &theme = theme_colors_detail::theme();
    // The palette already follows the look the application shell applied.
    if (theme.isDefault())
        return AdaptiveColor::fixed(QGuiApplication::palette().color(QPalette::Window));
    return dynamicColor(theme.backdropColors());
}

AdaptiveColor themeControlBackground()
{
    const ColorTheme &theme = theme_colors_detail::theme();
    // The palette is read at the call, so a caller that keeps the result has to ask again after
    // the palette changes.
    if (theme.isDefault())
        return AdaptiveColor::fixed(QGuiApplication::palette().color(QPalette::Base));
    // The share of accent mixed into white in the light look. The dark look takes the same 0.1 of
    // the brand whatever the theme.
    const double t = theme.id == u"ObsidianGold" ? 0.09 : theme.id == u"Porcelain" ? 0.03 : 0.05;
    return dynamicColor(mixColor(0xFFFFFF, theme.accent(), t), mixColor(theme.pageDim(), theme.brandD, 0.1));
}

} // namespace pelko

#pragma once
// The colours every view shares: tints and gradients computed from the current colour theme, a few fixed colours,
// the day-phase gradient and the backgrounds of windows and controls. Themed ones read ThemeStore::shared() at
// each call (main thread), so a view repaints with them on Appearance::colorsChanged().
#include "model/day_phase.h"
#include "ui/kit/adaptive_color.h"
#include "ui/kit/adaptive_gradient.h"

#include <array>

namespace pelko {

// Sheets, dialogs, toasts and side panels.
AdaptiveColor themeSurfaceColor();
// Panels and cards.
AdaptiveColor themePanelFill();
// Hovered panels and capsules.
AdaptiveColor themePanelHoverFill();
// Second stop of brand gradients whose first stop is the brand colour.
AdaptiveColor themeBrandLight();
// Third stop of such a gradient.
AdaptiveColor themeBrandDeep();
// Pale brand background of a highlighted row.
AdaptiveColor themeSoftTint();
// Pale brand background of a selected row.
AdaptiveColor themeSelectedTint();
// Elevation shadows.
AdaptiveColor themeShadowColor();
// Brand-filled controls and badges: the brand colour, or a gold gradient (top to bottom) for "ObsidianGold".
AdaptiveGradient themeBrandFill();
// Primary buttons and the primary toolbar pill, top to bottom.
AdaptiveGradient themeButtonGradient();
// Pressed buttons and the track of a switch that is off.
AdaptiveColor themePressedFill();
// The brand colour itself.
AdaptiveColor themeBrandColor();
// Text drawn on brand fills.
AdaptiveColor themeOnBrandColor();
// A label and its symbol in the brand colour over a faint tint of it (10-12 %): on the light window the brand
// itself reads 2.9:1 there, so it is taken a shade deeper (3.6-3.8:1); the dark window's tint is dark enough for
// the brand itself.
QColor themeBrandOnItsTint(ColorScheme scheme);
// The same in either look.
AdaptiveColor themeBrandOnItsTint();
// Glass tint: the theme's soft white at `lightOpacity` in the light look, black at 18 % in the dark. Made anew on
// each call, not cached.
AdaptiveColor themeGlassTint(qreal lightOpacity);

// One-point dividers and outlines.
const AdaptiveColor &hairlineColor();
// Opaque one-point dividers and borders.
const AdaptiveColor &dividerColor();
// Errors, failed states, destructive actions.
const AdaptiveColor &dangerColor();
// Top stop of the primary toolbar pill's gloss.
const AdaptiveColor &glossColor();
// Glass tint of a control that is not active.
const AdaptiveColor &inactiveGlassTint();
// The desktop-independent label colours of body text and of quieter text.
const AdaptiveColor &primaryTextColor();
const AdaptiveColor &secondaryTextColor();
// Faint text below secondary, the secondary colour at 60 % (black at 30 %, white at 33 %): under 3:1 against the
// pages, so never the colour of a symbol that has to be seen.
const AdaptiveColor &tertiaryTextColor();
// Text of a control that is off: quieter than secondary text, yet still 3:1 against the pages, panels and sheets in
// light and dark (secondary text faded by half fell to under 2:1).
const AdaptiveColor &disabledTextColor();

// Start and end stop of the day-phase symbol's gradient.
std::array<AdaptiveColor, 2> dayPhaseSymbolGradient(DayPhase phase);

// Whole windows and sheets: the palette's window colour with the default theme, else the theme's backdrop.
AdaptiveColor themeWindowBackground();
// Controls: the palette's base colour with the default theme, else derived from the theme.
AdaptiveColor themeControlBackground();

} // namespace pelko

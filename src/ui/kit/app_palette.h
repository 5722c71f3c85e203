#pragma once
// The application-wide look: the light or dark palette of every window and the accent of its controls, taken from
// the stored appearance mode and the current colour theme.
#include "model/appearance_mode.h"
#include "ui/kit/adaptive_color.h"

#include <QPalette>

namespace pelko {

// The palette of a look: for `unknown` (follow the desktop) the desktop's own palette; the highlight is the theme's
// brand colour of that look either way.
QPalette appPalette(ColorScheme scheme, const ColorTheme &theme, const QPalette &desktop);

// Applies `mode` to the whole application: its palette, and so every window, follows light, dark or the desktop.
// Animated, each visible window shows a picture of its old look that fades out over the new one.
void applyAppearanceMode(AppearanceMode mode, bool animated);

// Lays a still picture of each visible top-level window over it and fades the pictures out, ease-in-out over
// `milliseconds`, so that whatever changes underneath now cross-fades from the old look.
void fadeWindowsFromSnapshots(int milliseconds);

} // namespace pelko

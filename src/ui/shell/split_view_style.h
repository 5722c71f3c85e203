#pragma once
// The colour of the divider between the sidebar and the pages, derived from the colour theme's backdrop: a touch
// toward slate in the light look, nearly halfway to black in the dark.
#include "model/color_theme.h"
#include "ui/kit/adaptive_color.h"

namespace pelko {

ColorPair splitDividerColors(const ColorPair &backdrop);
// The divider colour of the current theme.
AdaptiveColor splitDividerColor();

} // namespace pelko

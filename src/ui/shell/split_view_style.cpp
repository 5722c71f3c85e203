/*
 * Mixes each side of a backdrop pair with a fixed colour of its own, and applies that to the
 * current theme's backdrop.
 */
#include "ui/shell/split_view_style.h"

#include "ui/kit/theme_store.h"

namespace pelko {

ColorPair splitDividerColors(const ColorPair &backdrop)
{
    return ColorPair{mixColor(backdrop.light, 0x1A2538, 0.09), mixColor(backdrop.dark, 0x000000, 0.45)};
}

AdaptiveColor splitDividerColor()
{
    const ColorPair pair = splitDividerColors(ThemeStore::shared().current().backdropColors());
    return AdaptiveColor::fromValues(pair.light, pair.dark);
}

} // namespace pelko

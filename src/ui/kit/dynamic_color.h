#pragma once
// The one way a colour is written: a light/dark pair of 0xRRGGBB values. Results are kept in a process-wide cache
// keyed by the ordered pair, bounded so that pairs computed from changing inputs cannot grow it without end.
#include "ui/kit/adaptive_color.h"

namespace pelko {

// The cache is emptied when it holds more than this many pairs and a new one is asked for.
inline constexpr qsizetype kDynamicColorCacheLimit = 4000;

// Safe from any thread.
AdaptiveColor dynamicColor(ColorValue light, ColorValue dark);
inline AdaptiveColor dynamicColor(ColorPair pair)
{
    return dynamicColor(pair.light, pair.dark);
}

// The theme store empties the cache when the theme changes; the old theme's pairs are not asked for again.
void clearDynamicColorCache();
qsizetype dynamicColorCacheCount();

} // namespace pelko

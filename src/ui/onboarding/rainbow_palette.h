#pragma once
// The seven colours of the rainbow band that runs over text the application is working on: pink, orange, yellow,
// teal, blue, violet and pink again, so that a band repeated end to end has no seam.
#include <QColor>
#include <array>

namespace pelko {

// Opaque sRGB colours in band order; made once.
const std::array<QColor, 7> &rainbowPalette();
// The same table under the name of the light that runs around the ask input when it gains focus.
inline const std::array<QColor, 7> &aiFlowPalette()
{
    return rainbowPalette();
}

// The same table as the palette of everything that marks AI: the tutorial's AI ring and the Today page's sweep.
inline const std::array<QColor, 7> &aiSweepColors()
{
    return rainbowPalette();
}

} // namespace pelko

/*
 * Computes the toolbar's positions and widths from plain numbers, with no state, so results depend
 * on the arguments alone.
 */
#include "ui/shell/toolbar_geometry.h"

#include <algorithm>
#include <cmath>

namespace pelko::toolbarGeometry {

qreal leadingInset(bool sidebarCollapsed, qreal sidebarWidth)
{
    return sidebarCollapsed ? kCollapsedLeadingInset : sidebarWidth + kSidebarLeadingGap;
}

qreal searchWidth(bool aiPanelOpen, qreal windowWidth, qreal leadingInset, qreal chatPanelWidth)
{
    if (!aiPanelOpen)
        return kSearchFullWidth;
    const qreal left = windowWidth - leadingInset - kTrailingPadding - chatPanelWidth - kSearchReserve;
    // A 1000-wide window with inset 200 and panel 300 leaves 242; in narrower ones the field stops
    // at 150 and may take room from its neighbours.
    return std::clamp(left, kSearchMinimumWidth, kSearchFullWidth);
}

std::optional<qreal> backGap(qreal pillMinX, qreal sidebarWidth)
{
    const qreal gap = pillMinX - sidebarWidth - 8;
    if (gap < kBackGapMinimum || gap > kBackGapMaximum)
        return std::nullopt;
    return gap;
}

// Adds the width the field still lacks: at 242 wide, a group ending at 600 would end at 678.
qreal groupFullWidthMaxX(qreal searchWidth, qreal groupMaxX)
{
    // std::round takes halves away from zero.
    return std::round(kSearchFullWidth - searchWidth + groupMaxX);
}

std::optional<qreal> chatControlMaxWidth(qreal windowWidth, qreal groupMinMaxX, qreal backGap)
{
    if (!(groupMinMaxX > 0) || !(windowWidth > 0))
        return std::nullopt;
    // Never negative, however narrow the window.
    return std::round(std::max<qreal>(0, windowWidth - 16 - groupMinMaxX - backGap));
}

bool movedByAPoint(qreal stored, qreal measured)
{
    // An unset (infinite) value always takes the first real measurement.
    return !std::isfinite(stored) || std::abs(stored - measured) >= 1;
}

qreal sidebarMaximumWidth(qreal screenWidth, qreal minWidth, qreal hardMax)
{
    // The minimum wins over both other limits: a 1920 screen allows 384 before they apply.
    return std::max(minWidth, std::min(std::floor(screenWidth / 5), hardMax));
}

} // namespace pelko::toolbarGeometry

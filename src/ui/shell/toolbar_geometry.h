#pragma once
// The arithmetic of the main window's chrome, kept apart from the views so it can be checked case by case: where
// the toolbar row starts, how wide the search field is beside the chat panel, the gap the back/forward pill keeps
// from the sidebar, how much room the chat control gets at the row's end, and how wide the sidebar may grow on a
// given screen. Widths are device-independent pixels.
#include <QtGlobal>
#include <optional>

namespace pelko {

namespace toolbarGeometry {

inline constexpr qreal kRowHeight = 32;
inline constexpr qreal kRowSpacing = 10;
inline constexpr qreal kRowDrop = 8;
inline constexpr qreal kTrailingPadding = 18;
inline constexpr qreal kCollapsedLeadingInset = 138;
inline constexpr qreal kSidebarLeadingGap = 18;
inline constexpr qreal kSearchFullWidth = 320;
inline constexpr qreal kSearchMinimumWidth = 150;
// Room kept for the buttons beside the field and the chat control while the chat panel is open.
inline constexpr qreal kSearchReserve = 240;
inline constexpr qreal kInitialBackGap = 5.5;
inline constexpr qreal kBackGapMinimum = 3;
inline constexpr qreal kBackGapMaximum = 14;

// Where the row begins: clear of the window buttons while the sidebar is hidden, past the sidebar otherwise.
qreal leadingInset(bool sidebarCollapsed, qreal sidebarWidth);
// The search field's width: full while the chat panel is closed, else what is left beside the panel, 150 ... 320.
qreal searchWidth(bool aiPanelOpen, qreal windowWidth, qreal leadingInset, qreal chatPanelWidth);
// The gap between the sidebar's edge and the back/forward pill starting at `pillMinX` (window coordinates), less
// 8; nothing when it is outside 3 ... 14, which is a frame taken mid-animation rather than the resting layout.
std::optional<qreal> backGap(qreal pillMinX, qreal sidebarWidth);
// The right edge the search-and-actions group would have with the field at its full width.
qreal groupFullWidthMaxX(qreal searchWidth, qreal groupMaxX);
// The width the chat control at the row's end may take; nothing while the group edge or the window width is
// not known yet.
std::optional<qreal> chatControlMaxWidth(qreal windowWidth, qreal groupMinMaxX, qreal backGap);
// Measurements are written back only when they moved by a point or more, so layout passes settle.
bool movedByAPoint(qreal stored, qreal measured);

// The widest the sidebar may be on a screen `screenWidth` wide: a fifth of the screen, kept within the limits.
qreal sidebarMaximumWidth(qreal screenWidth, qreal minWidth, qreal hardMax);

} // namespace toolbarGeometry

} // namespace pelko

#pragma once
// The floating captions' numbers and rules apart from the window: the stored pin and opacity, where the panel
// opens, how its content scales with its width, which controls fit, and when a press drags the panel.
#include <QList>
#include <QRectF>
#include <QString>
#include <optional>

namespace pelko {

class Settings;

namespace caption_window {

inline constexpr auto kPinnedKey = "captions.overlay.pinned";
inline constexpr auto kOpacityKey = "captions.overlay.opacity";
// The settings key of the panel's saved frame.
inline constexpr auto kFrameKey = "PelkoFloatingCaptions";
inline constexpr double kDefaultOpacity = 0.88;
inline constexpr double kMinimumOpacity = 0.4;
inline constexpr QSizeF kContentSize{560, 150};
inline constexpr QSizeF kMinimumSize{260, 84};
inline constexpr double kMargin = 24;
inline constexpr int kLineLimit = 40;
inline constexpr int kRefreshMilliseconds = 300;
inline constexpr double kTopBarHeight = 36;
// Below these widths the pin and opacity controls fold into the "More" menu, and the pause control goes.
inline constexpr double kFullControlsWidth = 230;
inline constexpr double kPauseControlWidth = 198;
// Where no screen is known.
inline constexpr QRectF kFallbackScreen{0, 0, 1440, 900};
// The opacity menu's choices, strongest first.
inline constexpr double kOpacityChoices[] = {1.0, 0.88, 0.75, 0.6, 0.4};

bool storedPinned(const Settings &settings);
// Clamped to 0.4 ... 1.0.
double storedOpacity(const Settings &settings);
double clampedOpacity(double opacity);
// "88%" for 0.88.
QString opacityTitle(double opacity);
// The background's alpha for the chosen strength: 0.70 ... 0.96.
double backgroundAlpha(double opacity);
// The caption text size for the panel width: w / 26 within 14 ... 34.
double captionSize(double width);

// Which controls the top bar holds at `width`.
struct TopBar {
    bool pinAndOpacity = false;
    bool moreMenu = false;
    bool pause = false;
    bool operator==(const TopBar &) const = default;
};
TopBar topBar(double width, bool recording);

// A saved frame is used when it is large enough and lies on a screen that it does not nearly fill.
bool isUsableFrame(const QRectF &frame, const QList<QRectF> &screens);
// 560 × 150 at the bottom right of `screen` (the main screen's available area), 24 points in.
QRectF defaultFrame(const std::optional<QRectF> &screen);
// The frame to open at: the saved one when usable, else the default on the first screen.
QRectF openingFrame(const std::optional<QRectF> &saved, const QList<QRectF> &screens);
std::optional<QRectF> savedFrame(const Settings &settings);
void saveFrame(Settings &settings, const QRectF &frame);

// A left press at `pos` in a panel of `size` drags it: inside the caption area, off the 8-point rim and off the
// jump control.
bool pressDragsPanel(const QPointF &pos, const QSizeF &size, const QRectF &jumpControl);
// Whether the shown time needs redrawing: only when the whole second changes.
bool secondChanged(double shown, double now);

} // namespace caption_window
} // namespace pelko

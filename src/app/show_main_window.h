#pragma once
// Bringing the main window back from wherever it went (hidden while recording, miniaturised, closed), for every
// entry point that lives outside it: menu commands, the Dock, tapped notifications.
//
// The main window is a top-level widget named "main" (kMainWindowName), parentless and a normal window or
// dialog: sheets (anything with a parent), tool windows and popups never count. Main thread only.
#include <QPointer>
#include <chrono>
#include <functional>
#include <optional>

class QWidget;

namespace pelko {

inline constexpr auto kMainWindowName = "main";
// How long a request to open a new main window stands: another request within it opens nothing.
inline constexpr std::chrono::milliseconds kMainWindowOpenGrace{1500};

// Brings the main window forward (and back when hidden), or has a new one opened through `openWindow`, else the
// remembered action. True when a new window was requested now or less than kMainWindowOpenGrace ago, so the
// caller's follow-up must wait for it; false when a window was brought forward or nothing could be done.
bool showMainWindow(std::optional<std::function<void()>> openWindow = std::nullopt);

// Whether `widget` is a window that can become the main window (shown or not).
bool canBeMainWindow(const QWidget *widget);

// The window that counts as the main window: the first visible or miniaturised candidate in the application's
// window order, else the hidden one; none when neither exists.
QWidget *findMainWindow();

// The main window that was hidden instead of closed; the window close guard sets it.
QPointer<QWidget> hiddenMainWindow();
void setHiddenMainWindow(QWidget *window);

// The scene's open-window action of the main window, as last captured. An empty function is not an action.
const std::optional<std::function<void()>> &rememberedOpenWindow();
// The scene calls this each time the main window's content is shown, and every menu action does too.
void rememberWindowOpener(const std::function<void()> &openWindow);

// When the last new main window was requested, on the clock's monotonic time.
std::optional<std::chrono::milliseconds> mainWindowOpenRequestedAt();

// Tests: forget the hidden window, the remembered action and the last request, as in a new process.
void resetMainWindowStateForTesting();

} // namespace pelko

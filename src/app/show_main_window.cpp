/*
 * Finds the application's main window and brings it forward, or asks an opener to create one when
 * none is found. The functions share one process-wide state: the window that was hidden, the
 * remembered opener and the time of the last open request. showMainWindow looks for a window first
 * and calls an opener only after that, holding back repeated requests for a grace period.
 */
#include "app/show_main_window.h"

#include "core/clock.h"

#include <QApplication>
#include <QGuiApplication>
#include <QWidget>
#include <QWindow>
#include <algorithm>

namespace pelko {

namespace show_main_window_detail {

struct State {
    // Becomes null by itself when the widget is destroyed.
    QPointer<QWidget> hidden;
    std::optional<std::function<void()>> rememberedOpenWindow;
    std::optional<Milliseconds> openRequestedAt;
};

State &state()
{
    static State s;
    return s;
}

// The candidates in the order their windows were made; the widget list alone has no stable order.
QList<QWidget *> candidatesInOrder()
{
    QList<QWidget *> candidates;
    const QWidgetList widgets = QApplication::topLevelWidgets();
    std::copy_if(widgets.begin(), widgets.end(), std::back_inserter(candidates), canBeMainWindow);
    if (candidates.size() > 1) {
        const QWindowList order = QGuiApplication::topLevelWindows();
        const auto rank = [&](const QWidget *widget) {
            // A widget without a native window has a null handle and is not found, so it ranks
            // last: with three windows in the list, index -1 becomes rank 3. Equal ranks keep
            // their order through the stable sort.
            const qsizetype index = order.indexOf(widget->windowHandle());
            return index < 0 ? order.size() : index;
        };
        std::stable_sort(candidates.begin(), candidates.end(),
                         [&](const QWidget *a, const QWidget *b) { return rank(a) < rank(b); });
    }
    return candidates;
}

void bringForward(QWidget *window)
{
    // Clears only the minimized bit, so a maximized window comes back maximized.
    if (window->isMinimized())
        window->setWindowState(window->windowState() & ~Qt::WindowMinimized);
    window->show();
    window->raise();
    window->activateWindow();
}

} // namespace show_main_window_detail

bool canBeMainWindow(const QWidget *widget)
{
    const Qt::WindowType type = widget->windowType();
    return widget->isWindow() && !widget->parentWidget() && (type == Qt::Window || type == Qt::Dialog)
        && widget->objectName() == QLatin1String(kMainWindowName);
}

// Returns true when a new window has been requested, now or within the grace period, and false
// when an existing one was shown or there is no opener.
bool showMainWindow(std::optional<std::function<void()>> openWindow)
{
    show_main_window_detail::State &state = show_main_window_detail::state();
    if (QWidget *window = findMainWindow()) {
        state.openRequestedAt.reset();
        show_main_window_detail::bringForward(window);
        if (window == state.hidden)
            state.hidden.clear();
        return false;
    }

    // Monotonic time: a wall clock set back must not hold every later request off until it catches up.
    const Milliseconds now = Clock::shared().monotonicNow();
    if (state.openRequestedAt && now - *state.openRequestedAt < kMainWindowOpenGrace)
        return true;

    // A non-empty opener from the caller wins over the remembered one. With neither, no request
    // time is recorded, so a later call with an opener is not held off.
    std::function<void()> open = openWindow && *openWindow ? *openWindow : state.rememberedOpenWindow.value_or(nullptr);
    if (!open)
        return false;
    // Recorded before the call, so a request made from inside the opener already falls within the
    // grace period.
    state.openRequestedAt = now;
    open();
    return true;
}

QWidget *findMainWindow()
{
    show_main_window_detail::State &state = show_main_window_detail::state();
    if (state.hidden && state.hidden->isVisible())
        state.hidden.clear();
    for (QWidget *window : show_main_window_detail::candidatesInOrder()) {
        // Visible or minimized windows win over the remembered hidden one, which is returned only
        // as a last resort and may be null.
        if (window->isVisible() || window->isMinimized())
            return window;
    }
    return state.hidden;
}

QPointer<QWidget> hiddenMainWindow()
{
    return show_main_window_detail::state().hidden;
}

void setHiddenMainWindow(QWidget *window)
{
    show_main_window_detail::state().hidden = window;
}

const std::optional<std::function<void()>> &rememberedOpenWindow()
{
    return show_main_window_detail::state().rememberedOpenWindow;
}

void rememberWindowOpener(const std::function<void()> &openWindow)
{
    // An empty function is ignored, so it cannot erase an opener remembered earlier.
    if (openWindow)
        show_main_window_detail::state().rememberedOpenWindow = openWindow;
}

std::optional<Milliseconds> mainWindowOpenRequestedAt()
{
    return show_main_window_detail::state().openRequestedAt;
}

void resetMainWindowStateForTesting()
{
    show_main_window_detail::state() = {};
}

} // namespace pelko

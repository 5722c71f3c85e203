/*
 * Decides whether any window of the application can be seen and tells listeners when the answer
 * changes. An event filter on the application object notices windows being exposed, closed or
 * changing state and queues one recompute; a change of application state runs it directly.
 * Recomputing gathers plain facts about the top-level windows, puts them to the rule, and signals
 * only if the result differs from the stored flag. The low-power flag arrives separately from the
 * power monitor, and animationSchedule combines the two flags.
 */
#include "ui/kit/app_visibility.h"

#include "platform/power_profile_monitor.h"

#include <QApplication>
#include <QEvent>
#include <QWidget>
#include <QWindow>
#include <algorithm>

namespace pelko {

AppVisibility &AppVisibility::shared()
{
    static AppVisibility *instance = [] {
        auto *power = new PowerProfileMonitor;
        auto *visibility = new AppVisibility(power);
        // The monitor has to exist before the constructor can read its state, so it is parented
        // afterwards; from then on it lives as long as the shared instance.
        power->setParent(visibility);
        return visibility;
    }();
    return *instance;
}

AppVisibility::AppVisibility(PowerProfileMonitor *power, QObject *parent)
    : QObject(parent)
{
    if (power) {
        // The starting value is copied without a signal; lowPowerChanged reports later changes
        // only.
        m_lowPower = power->isLowPower();
        connect(power, &PowerProfileMonitor::lowPowerChanged, this, &AppVisibility::setLowPower);
    }
    if (auto *app = qobject_cast<QGuiApplication *>(QCoreApplication::instance())) {
        app->installEventFilter(this);
        connect(app, &QGuiApplication::applicationStateChanged, this, &AppVisibility::recompute);
    }
}

void AppVisibility::setVisible(bool visible)
{
    if (visible == m_visible)
        return;
    m_visible = visible;
    Q_EMIT visibleChanged(visible);
}

void AppVisibility::setLowPower(bool lowPower)
{
    if (lowPower == m_lowPower)
        return;
    m_lowPower = lowPower;
    Q_EMIT lowPowerChanged(lowPower);
}

AnimationSchedule AppVisibility::animationSchedule(bool paused, double framesPerSecond) const
{
    const bool stopped = paused || !m_visible || m_lowPower;
    // 30 frames per second gives an interval of about 0.033 s; zero or a negative rate gives 0,
    // which avoids the division and sets no minimum.
    return AnimationSchedule{framesPerSecond > 0 ? 1.0 / framesPerSecond : 0.0, stopped};
}

bool AppVisibility::anyWindowSeen(bool applicationHidden, const QList<WindowFacts> &windows)
{
    if (applicationHidden)
        return false;
    // One window must pass every test by itself. The size test is strict: 200 by 600 fails, 201 by
    // 201 passes. An empty list gives false.
    return std::any_of(windows.begin(), windows.end(), [](const WindowFacts &window) {
        return window.visible && !window.minimized && window.exposed && window.hasContent
               && window.size.width() > kMinimumSide && window.size.height() > kMinimumSide && window.normalLevel;
    });
}

WindowFacts AppVisibility::factsOf(const QWindow &window)
{
    WindowFacts facts;
    facts.visible = window.isVisible();
    facts.minimized = window.windowStates().testFlag(Qt::WindowMinimized);
    facts.exposed = window.isExposed();
    facts.size = window.size();
    const Qt::WindowType type = window.type();
    // hasContent keeps its default of false here, because a QWindow alone does not tell whether a
    // widget stands behind it; recompute fills it in.
    facts.normalLevel = (type == Qt::Window || type == Qt::Dialog)
                        && !window.flags().testAnyFlags(Qt::WindowStaysOnTopHint | Qt::WindowStaysOnBottomHint);
    return facts;
}

void AppVisibility::recompute()
{
    // Cleared first, so that a window event raised by a slot of the signals below can queue
    // another run.
    m_recomputeQueued = false;
    const bool hidden = QGuiApplication::applicationState() == Qt::ApplicationHidden
                        || QGuiApplication::applicationState() == Qt::ApplicationSuspended;
    QList<WindowFacts> windows;
    if (!hidden) {
        QList<const QWindow *> withContent;
        for (const QWidget *widget : QApplication::topLevelWidgets()) {
            // A widget that has no native window yet returns null and is left out.
            if (const QWindow *handle = widget->windowHandle())
                withContent.append(handle);
        }
        for (const QWindow *window : QGuiApplication::topLevelWindows()) {
            WindowFacts facts = factsOf(*window);
            facts.hasContent = withContent.contains(window);
            windows.append(facts);
        }
    }
    const bool seen = anyWindowSeen(hidden, windows);
    if (seen == m_visible)
        return;
    // visibleChanged goes out before becameVisible, and visible() already returns the new value in
    // both.
    setVisible(seen);
    if (seen)
        Q_EMIT becameVisible();
}

bool AppVisibility::eventFilter(QObject *watched, QEvent *event)
{
    const QEvent::Type type = event->type();
    // A minimised window is not always unmapped (a compositing window manager may keep it for its thumbnails), so
    // its change of state counts as well as its exposure.
    const bool concerns = type == QEvent::Expose || type == QEvent::Close || type == QEvent::WindowStateChange;
    // The filter sees the events of every object in the application's thread, widgets included, so
    // only those delivered to a QWindow count. The flag folds a burst into one run: three expose
    // events before the event loop turns cause a single recompute.
    if (concerns && watched->isWindowType() && !m_recomputeQueued) {
        // After the event is handled: a closing window is still on screen while its close event is delivered.
        m_recomputeQueued = true;
        QMetaObject::invokeMethod(this, &AppVisibility::recompute, Qt::QueuedConnection);
    }
    return QObject::eventFilter(watched, event);
}

} // namespace pelko

#pragma once
// Whether anything of the application can be seen now, and whether the machine saves power, so that work meant only
// for the eyes (continuous animations, level meters, live text) stops while nobody can see it.
#include <QList>
#include <QObject>
#include <QSizeF>

class QWindow;

namespace pelko {

class PowerProfileMonitor;

// What the visibility rule asks of one top-level window.
struct WindowFacts {
    bool visible = false;
    bool minimized = false;
    // Some of it is on screen: shown, and not entirely covered or unmapped.
    bool exposed = false;
    // It shows a widget, not a bare native window.
    bool hasContent = false;
    QSizeF size;
    // An ordinary window or dialog, not a floating panel, popup, tool tip or a window kept above others.
    bool normalLevel = false;
    bool operator==(const WindowFacts &) const = default;
};

// How a continuously animating view should tick: at most once every `minimumInterval` seconds, or not at all.
struct AnimationSchedule {
    double minimumInterval = 0;
    bool paused = false;
    bool operator==(const AnimationSchedule &) const = default;
};

class AppVisibility : public QObject
{
    Q_OBJECT
public:
    // Windows of this size or smaller, in either direction, never count as seen.
    static constexpr qreal kMinimumSide = 200;

    // Made on first use; watches the power profile on the system bus.
    static AppVisibility &shared();
    // Starts visible, with `power` (may be null: never low power) giving the low-power flag.
    explicit AppVisibility(PowerProfileMonitor *power, QObject *parent = nullptr);

    bool visible() const { return m_visible; }
    void setVisible(bool visible);
    bool lowPower() const { return m_lowPower; }
    void setLowPower(bool lowPower);

    // Paused when `paused`, when nothing is visible or when saving power.
    AnimationSchedule animationSchedule(bool paused, double framesPerSecond) const;

    // The rule: not while the application is hidden; otherwise seen when one window is visible, not minimised,
    // exposed, with content, wider and taller than 200 points and at the normal level.
    static bool anyWindowSeen(bool applicationHidden, const QList<WindowFacts> &windows);
    static WindowFacts factsOf(const QWindow &window);
    // Applies the rule to the application's windows now. Runs by itself when a window is exposed, covered,
    // minimised, restored or closed and when the application is hidden or shown again; nothing polls.
    void recompute();

Q_SIGNALS:
    void visibleChanged(bool visible);
    void lowPowerChanged(bool lowPower);
    // Recomputing found the application visible again after it was not: work held back may catch up now.
    void becameVisible();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool m_visible = true;
    bool m_lowPower = false;
    bool m_recomputeQueued = false;
};

} // namespace pelko

#pragma once
// Keeps a growing list at its newest entry until the user scrolls away, and follows again once the user comes back
// to the bottom. Whether the user drives the scroll is read from what reaches the scroll area: touchpad wheel
// events carry their phase (under way, momentum, ended); a mouse-wheel notch has none and counts as a scroll that
// ends after kWheelQuiet without another notch; a held scroll-bar handle scrolls until it is let go; a key that
// scrolls ends its scroll at once. Scrolls the program makes itself never count as the user's.
#include "core/clock.h"

#include <QObject>
#include <QPointer>
#include <memory>

class QAbstractScrollArea;
class QWheelEvent;

namespace pelko {

class LiveFollow : public QObject
{
    Q_OBJECT
public:
    // What the scroll is doing: at rest, under the user's finger or handle (tracking, interacting), coasting
    // after a fling (decelerating).
    enum class Phase : quint8 { idle, tracking, interacting, decelerating };

    static constexpr Milliseconds kWheelQuiet{150};

    // Watches `area`, and belongs to it. `following` and `bottomVisible` are the list's present values.
    LiveFollow(QAbstractScrollArea *area, bool following, bool bottomVisible, Clock &clock = Clock::shared());
    ~LiveFollow() override;

    bool following() const { return m_following; }
    // The list's own changes (a "jump to newest" button); reports followingChanged when it differs.
    void setFollowing(bool following);
    bool bottomVisible() const { return m_bottomVisible; }
    // The list reports whether its bottom is on screen after every scroll and every change of its content.
    void setBottomVisible(bool visible);
    bool userScrolling() const { return m_userScrolling; }
    Phase phase() const { return m_phase; }

    // A change of scroll phase from whatever drove it.
    void setPhase(Phase phase);

Q_SIGNALS:
    void followingChanged(bool following);
    // A scroll the user drove has come to rest, and `following` was settled from it.
    void userScrollEnded();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void wheel(const QWheelEvent &event);

    QPointer<QAbstractScrollArea> m_area;
    Clock &m_clock;
    bool m_following;
    bool m_bottomVisible;
    bool m_userScrolling = false;
    Phase m_phase = Phase::idle;
    std::unique_ptr<ScheduledCall> m_wheelQuiet;
};

} // namespace pelko

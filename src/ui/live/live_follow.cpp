#include "ui/live/live_follow.h"

#include <QAbstractScrollArea>
#include <QKeyEvent>
#include <QKeySequence>
#include <QMetaObject>
#include <QScrollBar>
#include <QWheelEvent>

namespace pelko {

namespace live_follow_detail {

bool isUserPhase(LiveFollow::Phase phase)
{
    return phase != LiveFollow::Phase::idle;
}

// The keys a scroll area scrolls with.
bool scrollsWithKey(const QKeyEvent &event)
{
    if (event.matches(QKeySequence::MoveToPreviousPage) || event.matches(QKeySequence::MoveToNextPage)
        || event.matches(QKeySequence::MoveToStartOfDocument) || event.matches(QKeySequence::MoveToEndOfDocument))
        return true;
    switch (event.key()) {
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
    case Qt::Key_Home:
    case Qt::Key_End:
    case Qt::Key_Space:
        return true;
    default:
        return false;
    }
}

} // namespace live_follow_detail

LiveFollow::LiveFollow(QAbstractScrollArea *area, bool following, bool bottomVisible, Clock &clock)
    : QObject(area), m_area(area), m_clock(clock), m_following(following), m_bottomVisible(bottomVisible)
{
    area->installEventFilter(this);
    area->viewport()->installEventFilter(this);
    QScrollBar *bar = area->verticalScrollBar();
    bar->installEventFilter(this);
    connect(bar, &QScrollBar::sliderPressed, this, [this] { setPhase(Phase::tracking); });
    connect(bar, &QScrollBar::sliderReleased, this, [this] { setPhase(Phase::idle); });
}

LiveFollow::~LiveFollow() = default;

void LiveFollow::setFollowing(bool following)
{
    if (following == m_following)
        return;
    m_following = following;
    Q_EMIT followingChanged(following);
}

void LiveFollow::setBottomVisible(bool visible)
{
    if (visible == m_bottomVisible)
        return;
    m_bottomVisible = visible;
    if (visible)
        setFollowing(true);
    else if (m_userScrolling)
        // Only the user scrolling away stops following; new entries pushing the bottom off screen do not.
        setFollowing(false);
}

void LiveFollow::setPhase(Phase phase)
{
    const Phase old = m_phase;
    if (phase == old)
        return;
    m_phase = phase;
    m_userScrolling = live_follow_detail::isUserPhase(phase);
    if (phase == Phase::idle && live_follow_detail::isUserPhase(old)) {
        m_wheelQuiet.reset();
        // A scroll that ends at the bottom keeps or restores following; one that ends elsewhere stops it.
        setFollowing(m_bottomVisible);
        Q_EMIT userScrollEnded();
    }
}

void LiveFollow::wheel(const QWheelEvent &event)
{
    switch (event.phase()) {
    case Qt::ScrollBegin:
    case Qt::ScrollUpdate:
        m_wheelQuiet.reset();
        setPhase(Phase::interacting);
        return;
    case Qt::ScrollMomentum:
        m_wheelQuiet.reset();
        setPhase(Phase::decelerating);
        return;
    case Qt::ScrollEnd:
        setPhase(Phase::idle);
        return;
    case Qt::NoScrollPhase:
        break;
    }
    // A mouse wheel says nothing of when it stops: its scroll ends after a quiet spell.
    setPhase(Phase::interacting);
    m_wheelQuiet = m_clock.callAfter(kWheelQuiet, this, [this] { setPhase(Phase::idle); });
}

bool LiveFollow::eventFilter(QObject *watched, QEvent *event)
{
    if (!m_area)
        return false;
    const bool onArea = watched == m_area || watched == m_area->viewport();
    if (event->type() == QEvent::Wheel && (onArea || watched == m_area->verticalScrollBar())) {
        wheel(*static_cast<QWheelEvent *>(event));
    } else if (event->type() == QEvent::KeyPress && watched == m_area
               && live_follow_detail::scrollsWithKey(*static_cast<QKeyEvent *>(event))
               && m_phase == Phase::idle) {
        // The key scrolls once the area has it; its scroll has ended by the time the event loop comes back.
        setPhase(Phase::interacting);
        QMetaObject::invokeMethod(
            this,
            [this] {
                if (m_phase == Phase::interacting && !m_wheelQuiet)
                    setPhase(Phase::idle);
            },
            Qt::QueuedConnection);
    }
    return false;
}

} // namespace pelko

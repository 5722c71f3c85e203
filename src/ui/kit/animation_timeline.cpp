/*
 * Runs a repeating timer that emits frame() only while the schedule is not paused. setPaused() and
 * the visibility and low-power signals all lead to update(), which makes or drops the timer.
 */
#include "ui/kit/animation_timeline.h"

#include <cmath>

namespace pelko {

AnimationTimeline::AnimationTimeline(double framesPerSecond, AppVisibility &visibility, QObject *parent)
    : QObject(parent)
    , m_framesPerSecond(framesPerSecond)
    , m_visibility(visibility)
{
    connect(&visibility, &AppVisibility::visibleChanged, this, &AnimationTimeline::update);
    connect(&visibility, &AppVisibility::lowPowerChanged, this, &AnimationTimeline::update);
    update();
}

AnimationTimeline::~AnimationTimeline() = default;

void AnimationTimeline::setPaused(bool paused)
{
    if (paused == m_paused)
        return;
    m_paused = paused;
    update();
}

AnimationSchedule AnimationTimeline::schedule() const
{
    return m_visibility.animationSchedule(m_paused, m_framesPerSecond);
}

void AnimationTimeline::update()
{
    const AnimationSchedule current = schedule();
    if (current.paused) {
        m_timer.reset();
        return;
    }
    // A running timer is kept, so a repeated signal does not restart the wait for the next frame.
    if (m_timer)
        return;
    // Seconds become whole milliseconds, at least 1: 0.0167 gives 17, and 0.0004 would round to 0.
    const auto interval = Milliseconds(std::max<qint64>(1, std::llround(current.minimumInterval * 1000.0)));
    m_timer = Clock::shared().repeat(interval, this, [this] { Q_EMIT frame(); });
}

} // namespace pelko

/*
 * Moves one number from its present value to a target along an easing curve or a spring, driven by
 * a repeating clock timer. Starting a move stores its origin, target, curve and start time, and a
 * tick every 16 ms turns the time elapsed since then into a share of the way. A replaced or
 * finished timer goes to a retired list that is emptied later.
 */
#include "ui/review/practice_motion.h"

#include <algorithm>

namespace pelko {

PracticeCurve PracticeCurve::easeOut(double seconds)
{
    return PracticeCurve(easeOutCurve(), seconds);
}

PracticeCurve PracticeCurve::easeIn(double seconds)
{
    return PracticeCurve(QEasingCurve(QEasingCurve::InQuad), seconds);
}

PracticeCurve PracticeCurve::easeInOut(double seconds)
{
    return PracticeCurve(easeInOutCurve(), seconds);
}

double PracticeCurve::seconds() const
{
    return m_spring ? m_spring->settlingTime() : m_seconds;
}

double PracticeCurve::progress(double elapsed) const
{
    // A length of 0 returns before the division below. With 0.2 seconds, 0.05 elapsed looks the
    // curve up at 0.25.
    const double length = seconds();
    if (length <= 0 || elapsed >= length)
        return 1;
    if (elapsed <= 0)
        return 0;
    return m_spring ? m_spring->value(elapsed) : m_curve.valueForProgress(elapsed / length);
}

PracticeTween::~PracticeTween() = default;

void PracticeTween::retire()
{
    // A timer is never destroyed inside its own tick: it is stopped and dropped at the next tick or move.
    if (m_timer) {
        m_timer->stop();
        m_retired.push_back(std::move(m_timer));
    }
    if (!m_inStep)
        m_retired.clear();
}

void PracticeTween::set(qreal value)
{
    retire();
    m_done = {};
    setValue(value);
}

void PracticeTween::animate(qreal target, const PracticeCurve &curve, std::function<void()> done, double delay)
{
    m_from = m_value;
    m_target = target;
    m_curve = curve;
    m_done = std::move(done);
    Clock &clock = Clock::shared();
    m_start = clock.monotonicNow() + Milliseconds(qint64(delay * 1000));
    retire();
    m_timer = clock.repeat(Milliseconds(16), this, [this] { step(); });
    // A move without delay or length ends inside this call, completion included, with no tick.
    if (delay <= 0 && curve.seconds() <= 0)
        step();
}

void PracticeTween::step()
{
    if (!m_inStep)
        m_retired.clear();
    if (!m_curve || !m_timer)
        return;
    const double elapsed = double((Clock::shared().monotonicNow() - m_start).count()) / 1000.0;
    if (elapsed < 0)
        return;
    const double progress = m_curve->progress(elapsed);
    // A spring can pass 1 before it settles, so the time must be up as well.
    if (progress >= 1 && elapsed >= m_curve->seconds()) {
        const bool outer = !m_inStep;
        m_inStep = true;
        retire();
        setValue(m_target);
        // Taken out before it runs, because the completion may call animate, which stores a new
        // one in m_done.
        auto done = std::move(m_done);
        m_done = {};
        if (done)
            done();
        if (outer)
            m_inStep = false;
        return;
    }
    setValue(m_from + (m_target - m_from) * progress);
}

void PracticeTween::setValue(qreal value)
{
    if (value == m_value)
        return;
    m_value = value;
    Q_EMIT valueChanged(value);
}

} // namespace pelko

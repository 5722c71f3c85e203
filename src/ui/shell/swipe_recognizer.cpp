/*
 * Sums the deltas of one gesture until they pass both thresholds, then reports a single swipe.
 * After that m_decided blocks further ones until the gesture ends, is cancelled or interrupted, or
 * a mayBegin arrives.
 */
#include "ui/shell/swipe_recognizer.h"

#include <cmath>

namespace pelko {

std::optional<SwipeRecognizer::Swipe> SwipeRecognizer::scroll(const Scroll &event)
{
    if (!event.precise || event.momentum)
        return std::nullopt;
    const bool mayBegin = event.phase & Scroll::mayBegin;
    if (mayBegin || ((event.phase & Scroll::began) && !m_decided)) {
        m_dx = 0;
        m_dy = 0;
        m_decided = false;
        m_startPoint = event.point;
        if (mayBegin)
            return std::nullopt;
    }
    if (event.phase & (Scroll::ended | Scroll::cancelled)) {
        m_decided = false;
        return std::nullopt;
    }
    if (!(event.phase & Scroll::changed) || m_decided)
        return std::nullopt;
    m_dx += event.delta.x();
    m_dy += event.delta.y();
    // With 50 across, 20 down passes (20 × 2.2 = 44) and 25 down fails (55).
    if (!(std::abs(m_dx) > kMinimumDistance && std::abs(m_dx) > std::abs(m_dy) * kDominance))
        return std::nullopt;
    m_decided = true;
    // Fingers moving to the right mean back, whichever way the content scrolls.
    const bool back = event.inverted ? m_dx > 0 : m_dx < 0;
    // A start point of exactly (0, 0) counts as unset, and the current point stands in.
    return Swipe{back, m_startPoint == QPointF(0, 0) ? event.point : m_startPoint};
}

std::optional<SwipeRecognizer::Swipe> SwipeRecognizer::systemSwipe(qreal deltaX, QPointF point)
{
    if (deltaX == 0)
        return std::nullopt;
    return Swipe{deltaX < 0, point};
}

} // namespace pelko

/*
 * Decides from frame, height and wheel reports whether a list follows its end, and raises the
 * revision to ask for a scroll.
 */
#include "ui/chat/chat_follow_state.h"

#include <cmath>

namespace pelko {

void ChatFollowState::frameChanged(const QRectF &frame)
{
    const double dH = std::abs(frame.height() - m_frame.height());
    const double dY = std::abs(frame.top() - m_frame.top());
    m_frame = frame;
    // How far the end of the content lies below the visible bottom edge.
    const double gap = frame.bottom() - m_viewport;
    // The same size means a scroll: in a viewport 600 high, a bottom at 620 leaves a gap of 20,
    // within 28, so following may start.
    if (dH <= kStillDelta) {
        if (dY > kStillDelta && m_userScrolled && gap <= kEndGap)
            m_following = true;
        return;
    }
    if (m_following && gap > kEndGap)
        bumpRevision();
}

void ChatFollowState::viewportChanged(double height)
{
    m_viewport = height;
    if (m_following)
        bumpRevision();
}

void ChatFollowState::scrollWheel(double deltaY)
{
    if (!m_hovering || std::abs(deltaY) <= kStillDelta)
        return;
    m_userScrolled = true;
    if (deltaY > 0) {
        m_following = false;
        m_userScrolledUp = true;
    }
}

void ChatFollowState::questionAdded()
{
    m_following = false;
    // Cleared so that the page's own scroll to the question cannot start following.
    m_userScrolled = false;
    m_userScrolledUp = false;
}

void ChatFollowState::bumpRevision()
{
    ++m_revision;
    Q_EMIT revisionChanged();
}

} // namespace pelko

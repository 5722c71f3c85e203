/*
 * Holds at most one jump request and signals each change of it. Posting replaces the old request;
 * taking one signals too, so observers must expect to find nothing pending.
 */
#include "ui/chat/transcript_jump_bus.h"

#include "ui/chat/chat_reply_renderer.h"

#include <QUrl>

namespace pelko {

TranscriptJumpBus &TranscriptJumpBus::shared()
{
    static TranscriptJumpBus *bus = new TranscriptJumpBus;
    return *bus;
}

void TranscriptJumpBus::setPending(const std::optional<Request> &request)
{
    if (request == m_pending)
        return;
    m_pending = request;
    Q_EMIT pendingChanged();
}

void TranscriptJumpBus::request(const QUuid &projectID, double seconds)
{
    setPending(Request{QUuid::createUuid(), projectID, seconds});
}

bool TranscriptJumpBus::openTimeLink(const QUrl &url, const QUuid &projectID)
{
    const std::optional<double> seconds = timeLinkSeconds(url);
    if (!seconds)
        return false;
    request(projectID, *seconds);
    return true;
}

std::optional<TranscriptJumpBus::Request> TranscriptJumpBus::take(const QUuid &projectID)
{
    if (!m_pending || m_pending->projectID != projectID)
        return std::nullopt;
    std::optional<Request> request;
    // The slot is emptied before the signal, so an observer that calls take from its handler
    // cannot receive the same request twice.
    request.swap(m_pending);
    Q_EMIT pendingChanged();
    return request;
}

} // namespace pelko

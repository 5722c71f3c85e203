#include "ui/chat/transcript_jump_bus.h"

namespace pelko {

TranscriptJumpBus &TranscriptJumpBus::shared()
{
    static TranscriptJumpBus bus;
    return bus;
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

} // namespace pelko

/*
 * Keeps the ask in flight, the last result and a generation number for each recording. A caller
 * gets a ticket from begin(), tests it with isCurrent() when the answer comes, and then hands it
 * to finish().
 */
#include "ai/chat_activity.h"

namespace pelko {

ChatActivity &ChatActivity::shared()
{
    static ChatActivity *activity = new ChatActivity;
    return *activity;
}

std::optional<ChatTurn> ChatActivity::arrived(const QUuid &recordingID) const
{
    const auto found = m_arrived.constFind(recordingID);
    if (found == m_arrived.cend())
        return std::nullopt;
    return *found;
}

ChatActivity::Ticket ChatActivity::begin(const QUuid &recordingID)
{
    const Ticket ticket{recordingID, ++m_lastAsk, m_generation.value(recordingID)};
    m_arrived.remove(recordingID);
    m_pending.insert(recordingID, ticket.ask);
    Q_EMIT changed(recordingID);
    return ticket;
}

void ChatActivity::finish(const Ticket &ticket, const std::optional<ChatTurn> &turn)
{
    bool didChange = false;
    // The generation is not tested here, so the caller must pass no turn for a stale ticket.
    if (turn) {
        m_arrived.insert(ticket.recordingID, *turn);
        didChange = true;
    }
    const auto pending = m_pending.constFind(ticket.recordingID);
    // If ask 8 has replaced ask 7, finishing 7 leaves the mark of 8 in place.
    if (pending != m_pending.cend() && *pending == ticket.ask) {
        m_pending.erase(pending);
        didChange = true;
    }
    if (didChange)
        Q_EMIT changed(ticket.recordingID);
}

bool ChatActivity::isCurrent(const Ticket &ticket) const
{
    return ticket.generation == m_generation.value(ticket.recordingID);
}

void ChatActivity::forget(const QUuid &recordingID)
{
    ++m_generation[recordingID];
    const bool hadState = m_pending.remove(recordingID) + m_arrived.remove(recordingID) > 0;
    if (hadState)
        Q_EMIT changed(recordingID);
}

} // namespace pelko

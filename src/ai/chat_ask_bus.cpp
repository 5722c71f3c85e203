/*
 * Holds at most one chat request, put in by post() and removed by take() once the page of the
 * matching recording asks for it.
 */
#include "ai/chat_ask_bus.h"

namespace pelko {

ChatAskBus &ChatAskBus::shared()
{
    static ChatAskBus *bus = new ChatAskBus;
    return *bus;
}

void ChatAskBus::setPending(const std::optional<Request> &request)
{
    if (m_pending == request)
        return;
    m_pending = request;
    Q_EMIT pendingChanged();
}

void ChatAskBus::post(const QUuid &projectID, const QString &question, const std::optional<QString> &quote,
                      std::optional<double> quoteStart)
{
    setPending(Request{QUuid::createUuid(), projectID, question, quote, quoteStart});
}

std::optional<ChatAskBus::Request> ChatAskBus::take(const QUuid &projectID)
{
    if (!m_pending || m_pending->projectID != projectID)
        return std::nullopt;
    std::optional<Request> request;
    // The slot is emptied before the signal, so an observer that looks at once finds nothing and
    // cannot take the request twice.
    request.swap(m_pending);
    Q_EMIT pendingChanged();
    return request;
}

} // namespace pelko

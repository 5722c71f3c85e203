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

} // namespace pelko

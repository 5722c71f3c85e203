#include "ai/chat_service.h"

#include "ai/llm_failure.h"
#include "core/bilingual_text.h"

#include <QNetworkReply>

using namespace Qt::StringLiterals;

namespace pelko {

QString ChatService::ChatError::errorDescription() const
{
    switch (m_kind) {
    case Kind::offline:
        return bilingualText(u"网络未连接，请检查网络后重试。"_s,
                             u"You’re offline. Check your connection and try again."_s);
    case Kind::timeout:
        return bilingualText(u"AI 服务响应超时，请重试。"_s, u"The AI service timed out. Please retry."_s);
    case Kind::network:
        return bilingualText(u"无法连接到 AI 服务，请检查网络或代理设置。"_s,
                             u"Can’t reach the AI service. Check your network or proxy settings."_s);
    }
    return {};
}

ChatService::ChatError ChatService::chatError(const LLMFailure &failure)
{
    // The network's own errors; the gateway's replies get their cases when the chat panel needs them.
    if (failure.kind() == LLMFailure::Kind::network) {
        switch (QNetworkReply::NetworkError(failure.networkCode())) {
        case QNetworkReply::TemporaryNetworkFailureError: // no network at all
        case QNetworkReply::NetworkSessionFailedError:
            return ChatError::offline();
        case QNetworkReply::TimeoutError:
            return ChatError::timeout();
        default:
            // The transfer time-out aborts the request, which Qt reports as a cancellation.
            if (failure.networkKind() == LLMFailure::NetworkKind::timedOut)
                return ChatError::timeout();
            break;
        }
    }
    return ChatError::network();
}

} // namespace pelko

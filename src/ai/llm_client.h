#pragma once
// What the summary service holds of its gateway client: the running token totals and the one-shot completion.
// OpenAICompatibleClient is the only client; callers that need more convert back to it.
#include "ai/chat_message.h"
#include "ai/llm_failure.h"
#include "ai/token_usage.h"
#include "core/async_result.h"

#include <QCoroTask>
#include <QList>
#include <QString>
#include <optional>

namespace pelko {

// The text of a model reply, or why there is none.
using LLMReply = AsyncResult<QString, LLMFailure>;

class LLMClient
{
public:
    virtual ~LLMClient() = default;
    virtual TokenUsage totalUsage() const = 0;
    virtual QCoro::Task<LLMReply> complete(QList<ChatMessage> messages, bool jsonMode, std::optional<int> maxTokens,
                                           double temperature) = 0;
};

} // namespace pelko

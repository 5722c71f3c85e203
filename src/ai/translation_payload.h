#pragma once
// What the AI translations of transcripts and of review sets share on the gateway's translation route: the reply
// body {"items": [{"i": 0, "text": "..."}]}, read leniently, and the ways a translation can end without texts.
#include "ai/ai_usage_guard.h"
#include "ai/chat_message.h"
#include "ai/llm_failure.h"
#include "core/async_result.h"

#include <QCoroTask>
#include <QJsonValue>
#include <QList>
#include <QString>
#include <expected>
#include <functional>
#include <memory>
#include <optional>
#include <variant>

namespace pelko {

class OpenAICompatibleClient;

struct TranslationPayload {
    struct Item {
        std::optional<qint64> i;
        std::optional<QString> text;
        // Nothing only for a value that is no object; "i" may come as a fraction or as digits in a text, and a
        // "text" that is empty or a word for nothing ("None", "n/a", "无") counts as missing.
        static std::optional<Item> fromJson(const QJsonValue &value);
    };
    // The translation of each text at its position, or nothing.
    using Texts = QList<std::optional<QString>>;

    // The texts of a reply for `count` positions: each item sets its position, a later item of the same number
    // winning (also with a missing text); numbers outside 0..count-1 and unreadable items are passed over. Fails
    // with invalidJSON when the reply holds no JSON object, and with a decoding failure when the object is no
    // JSON or has no "items" list.
    static std::expected<Texts, LLMFailure> readTexts(const QString &reply, qsizetype count);

    using Reader = std::function<std::expected<Texts, LLMFailure>(const QString &reply, qsizetype count)>;
    // One JSON-mode completion of `messages`, its reply read with `read` for `count` positions.
    static QCoro::Task<AsyncResult<Texts, LLMFailure>> request(std::shared_ptr<OpenAICompatibleClient> client,
                                                               QList<ChatMessage> messages, int maxTokens,
                                                               double temperature, qsizetype count, Reader read);
};

// What ends a translation instead of texts: the gateway's failure, or the local daily limit.
struct TranslationFailure {
    std::variant<LLMFailure, AIUsageGuard::Limit> error;

    const LLMFailure *llmFailure() const { return std::get_if<LLMFailure>(&error); }
    QString description() const;
};

} // namespace pelko

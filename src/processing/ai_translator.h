#pragma once
// The AI engine of the translation centre: one batch of transcript lines (a dozen at most) into one language with
// one chat-completion request on the gateway's translation route. The reply is mapped back to the lines by their
// numbers; translations of long lines that look cut short are asked for once more, and the better answer wins.
// Keeps nothing between calls. Main thread (the usage checks and the shared network session live there).
#include "ai/ai_usage_guard.h"
#include "ai/llm_failure.h"
#include "ai/translation_payload.h"
#include "core/async_result.h"
#include "model/transcript_segment.h"
#include "model/translation_language.h"

#include <QCoroTask>
#include <QList>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>

namespace pelko {

class OpenAICompatibleClient;

class AITranslator
{
public:
    // The translation of each line at its position, or nothing.
    using Texts = TranslationPayload::Texts;

    using Failure = TranslationFailure;
    using Result = AsyncResult<Texts, Failure>;
    using RequestResult = AsyncResult<Texts, LLMFailure>;
    // The reply's JSON: {"items": [{"i": 0, "text": "..."}]}, read leniently.
    using Payload = TranslationPayload;

    static constexpr int kMaxTokens = 4096;
    static constexpr double kTemperature = 0.1;
    static constexpr qsizetype kLineLimit = 2000;
    static constexpr qsizetype kContextLines = 3;
    static constexpr qsizetype kContextLineLimit = 600;

    // Called with non-blank lines, signed in and online. `context` holds earlier source lines, oldest first.
    static QCoro::Task<Result> translate(QList<TranscriptSegment> lines, TranslationLanguage target,
                                         QStringList context);
    // One request: numbered lines (and up to three context lines) out, texts by number back.
    static QCoro::Task<RequestResult> request(std::shared_ptr<OpenAICompatibleClient> client, QStringList texts,
                                              TranslationLanguage target, QStringList context, bool retry);
    // The user message of a request.
    static QString userMessage(const QStringList &texts, const QStringList &context);
    static QString systemPrompt(TranslationLanguage target, bool retry);
    // Whether a translation of a long line looks like it covers only the line's beginning.
    static bool isIncomplete(const QString &source, const std::optional<QString> &translation,
                             TranslationLanguage target);
    // The texts of a reply, one per requested line; fails when the reply holds no JSON object or no "items".
    static std::expected<Texts, LLMFailure> readReply(const QString &reply, qsizetype count);

private:
    AITranslator() = delete;
};

} // namespace pelko

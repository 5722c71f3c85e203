#pragma once
// The working body of translating a review set: the items still missing a current translation go to the gateway's
// translation route batch by batch, one request after another, and every batch's finished items are handed to
// the caller at once, so what a run finished stays in the set when a later batch fails or the run is stopped.
// Main thread (the usage guard and the shared network session live there).
#include "ai/llm_failure.h"
#include "ai/translation_payload.h"
#include "core/async_result.h"
#include "core/cancel_token.h"
#include "model/translation_language.h"
#include "review/review_translation.h"
#include "review/review_translation_batches.h"

#include <QByteArray>
#include <QCoroTask>
#include <QString>
#include <QStringList>
#include <expected>
#include <functional>
#include <memory>

namespace pelko {

class OpenAICompatibleClient;

class ReviewTranslationRun
{
public:
    using Texts = TranslationPayload::Texts;
    // Receives each batch's finished items (never an empty batch), to be written into the set as it is then.
    using Write = std::function<void(const ReviewTranslationBatch &batch)>;
    enum class End { finished, cancelled };
    using Result = AsyncResult<End, TranslationFailure>;
    using TextsResult = AsyncResult<Texts, LLMFailure>;

    static constexpr int kMaxTokens = 8000;
    static constexpr double kTemperature = 0.1;

    // Translates `items` into `language`. Fails before any request without a signed-in session
    // (LLMError::missingAPIKey); a batch the daily allowance refuses, a failed request or an unreadable reply end
    // the run with that failure, after the batches before it were written. `cancel` is looked at before each
    // batch: a request already under way completes and its items are still written.
    static QCoro::Task<Result> runBatches(ReviewTranslationItems items, TranslationLanguage language,
                                          CancelToken cancel, Write write);
    // One request for the texts of one batch; one translation or nothing per text.
    static QCoro::Task<TextsResult> translateTexts(std::shared_ptr<OpenAICompatibleClient> client, QStringList texts,
                                                   TranslationLanguage language);
    // {"items": [{"i": <position>, "text": <the text's first 2,000 characters>}, ...]} as compact JSON. The texts
    // travel only here, as data, never inside the instructions.
    static QByteArray requestBody(const QStringList &texts);
    static QString systemPrompt(TranslationLanguage language);
    static std::expected<Texts, LLMFailure> parseReply(const QString &reply, qsizetype count);

private:
    ReviewTranslationRun() = delete;
};

} // namespace pelko

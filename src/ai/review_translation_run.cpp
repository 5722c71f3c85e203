/*
 * Translates review items by sending their texts in planned batches and merging each reply back
 * into the items. runBatches() drives the loop: translateTexts() builds the two messages from
 * systemPrompt() and requestBody() and has the reply read by parseReply(), then applyBatch() turns
 * the texts into finished items for the caller's writer. Batches go strictly one after another,
 * and the run works on its own copy of the items.
 */
#include "ai/review_translation_run.h"

#include "ai/ai_usage_guard.h"
#include "ai/chat_message.h"
#include "ai/openai_compatible_client.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

using namespace Qt::StringLiterals;

namespace pelko {

QString ReviewTranslationRun::systemPrompt(TranslationLanguage language)
{
    // Read once per process and kept. If the resource cannot be opened, the empty text is what
    // stays cached.
    static const QString prompt = [] {
        QFile file(u":/ai/review-translation-system.txt"_s);
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }();
    // replace() edits in place, so it works on a copy; the cached prompt must keep its placeholder
    // for the next language.
    return QString(prompt).replace(u"{language}"_s, language.englishName());
}

QByteArray ReviewTranslationRun::requestBody(const QStringList &texts)
{
    QJsonArray items;
    // Positions count from 0 in the order of `texts`: two texts go out as items 0 and 1.
    for (qsizetype i = 0; i < texts.size(); ++i)
        items.append(QJsonObject{{u"i"_s, i}, {u"text"_s, ReviewTranslationBatches::sentText(texts.at(i))}});
    return QJsonDocument(QJsonObject{{u"items"_s, items}}).toJson(QJsonDocument::Compact);
}

std::expected<ReviewTranslationRun::Texts, LLMFailure> ReviewTranslationRun::parseReply(const QString &reply,
                                                                                       qsizetype count)
{
    return TranslationPayload::readTexts(reply, count);
}

QCoro::Task<ReviewTranslationRun::TextsResult> ReviewTranslationRun::translateTexts(
    std::shared_ptr<OpenAICompatibleClient> client, QStringList texts, TranslationLanguage language)
{
    const QList<ChatMessage> messages{ChatMessage::system(systemPrompt(language)),
                                      ChatMessage::user(QString::fromUtf8(requestBody(texts)))};
    // `messages` lives in this coroutine's frame until the awaited request has ended.
    auto sending = TranslationPayload::request(std::move(client), messages, kMaxTokens, kTemperature, texts.size(),
                                               parseReply);
    TextsResult result = co_await std::move(sending);
    co_return result;
}

QCoro::Task<ReviewTranslationRun::Result> ReviewTranslationRun::runBatches(ReviewTranslationItems items,
                                                                           TranslationLanguage language,
                                                                           CancelToken cancel, Write write)
{
    // All batches are fixed here, before the first request.
    const QList<ReviewTranslationBatches::Lines> batches = ReviewTranslationBatches::plan(items);
    const std::shared_ptr<OpenAICompatibleClient> client =
        OpenAICompatibleClient::gateway(QString::fromLatin1(OpenAICompatibleClient::kTranslationRoute));
    // Checked before the loop, so a missing client is reported even when there is nothing to
    // translate.
    if (!client)
        co_return Result{std::unexpected(TranslationFailure{LLMFailure(LLMError::missingAPIKey())})};

    for (const ReviewTranslationBatches::Lines &batch : batches) {
        // Skipped ahead of the checks below, so an empty batch can neither end the run nor use up
        // a request.
        if (batch.isEmpty())
            continue;
        // Comes before the allowance check, so a stopped run ends as cancelled and not as a
        // refusal. A cancel that arrives during the last batch goes unnoticed and the run ends as
        // finished.
        if (cancel.isCancelled())
            co_return Result{End::cancelled};
        if (const auto allowed = AIUsageGuard::checkTranslation(); !allowed)
            co_return Result{std::unexpected(TranslationFailure{allowed.error()})};
        QStringList texts;
        for (const ReviewTranslationBatches::Line &line : batch)
            texts.append(line.text);
        // The request is not tied to `cancel`: a batch once sent is finished and written, whatever happens to the
        // run meanwhile.
        QCoro::Task<TextsResult> request = translateTexts(client, texts, language);
        const TextsResult translated = co_await request;
        if (!translated.value)
            co_return Result{std::unexpected(TranslationFailure{translated.value.error()})};
        const ReviewTranslationBatch done = ReviewTranslationBatches::applyBatch(batch, *translated.value, items);
        // Calling an empty std::function would throw, hence the test of `write`; without a writer
        // the run still goes through its batches.
        if (!done.isEmpty() && write)
            write(done);
    }
    co_return Result{End::finished};
}

} // namespace pelko

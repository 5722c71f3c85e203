/*
 * Requests a translation in JSON mode and turns the reply into one optional text per position.
 * request() awaits the completion, then passes its text to the reader the caller supplies, a role
 * readTexts() fits; readTexts() runs each element through Item::fromJson(). A failure at either
 * stage comes back as the result's error, while an unusable item is skipped and the rest are still
 * read.
 */
#include "ai/translation_payload.h"

#include "ai/openai_compatible_client.h"
#include "ai/reply_json.h"
#include "core/bilingual_text.h"
#include "model/lenient_json.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

using namespace Qt::StringLiterals;

namespace pelko {

namespace translation_payload_detail {

// What a decoder says of a reply that is not the expected JSON, and of one without "items".
LLMFailure badFormat()
{
    return LLMFailure::decoding(bilingualText(u"未能读取数据，因为它的格式不正确。"_s,
                                              u"The data couldn’t be read because it isn’t in the correct format."_s));
}

LLMFailure missingItems()
{
    return LLMFailure::decoding(
        bilingualText(u"未能读取数据，因为它缺失了。"_s, u"The data couldn’t be read because it is missing."_s));
}

} // namespace translation_payload_detail

std::optional<TranslationPayload::Item> TranslationPayload::Item::fromJson(const QJsonValue &value)
{
    if (!value.isObject())
        return std::nullopt;
    const QJsonObject object = value.toObject();
    return Item{lenientInt(object, u"i"), lenientOptionalString(object, u"text")};
}

std::expected<TranslationPayload::Texts, LLMFailure> TranslationPayload::readTexts(const QString &reply,
                                                                                   qsizetype count)
{
    namespace detail = translation_payload_detail;
    const std::optional<QByteArray> data = jsonObjectData(reply);
    if (!data)
        return std::unexpected(LLMFailure(LLMError::invalidJSON(appLocalized(u"没有找到 JSON"_s))));
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(*data, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::unexpected(detail::badFormat());
    // An absent key and an explicit null both count as missing; another value that is no array,
    // such as a string, is a format error.
    const QJsonValue items = document.object().value(u"items");
    if (items.isUndefined() || items.isNull())
        return std::unexpected(detail::missingItems());
    if (!items.isArray())
        return std::unexpected(detail::badFormat());

    Texts texts(count);
    for (const QJsonValue &element : items.toArray()) {
        const std::optional<Item> item = Item::fromJson(element);
        // The number comes from the reply and indexes the list directly, hence the bounds check.
        // With count 2, items numbered 0, 5, 0 write position 0 twice, skip 5 and leave position 1
        // empty.
        if (item && item->i && *item->i >= 0 && *item->i < count)
            texts[*item->i] = item->text;
    }
    return texts;
}

// Parameters are taken by value so the coroutine frame owns them: client, messages and reader last
// through the wait even if the caller drops its own.
QCoro::Task<AsyncResult<TranslationPayload::Texts, LLMFailure>> TranslationPayload::request(
    std::shared_ptr<OpenAICompatibleClient> client, QList<ChatMessage> messages, int maxTokens, double temperature,
    qsizetype count, Reader read)
{
    using Result = AsyncResult<Texts, LLMFailure>;
    const LLMReply reply = co_await client->complete(messages, true, maxTokens, temperature);
    if (!reply.value)
        co_return Result{std::unexpected(reply.value.error())};
    std::expected<Texts, LLMFailure> texts = read(*reply.value, count);
    if (!texts)
        co_return Result{std::unexpected(texts.error())};
    co_return Result{std::move(*texts)};
}

QString TranslationFailure::description() const
{
    // get_if gives null when the other alternative is held, so the std::get below is sure to find
    // an LLMFailure.
    if (const auto *limit = std::get_if<AIUsageGuard::Limit>(&error))
        return limit->description();
    return std::get<LLMFailure>(error).description();
}

} // namespace pelko

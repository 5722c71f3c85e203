#include "processing/ai_translator.h"

#include "ai/chat_message.h"
#include "ai/openai_compatible_client.h"
#include "ai/reply_json.h"
#include "core/bilingual_text.h"
#include "core/grapheme_text.h"
#include "model/lenient_json.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <algorithm>
#include <ranges>

using namespace Qt::StringLiterals;

namespace pelko {

namespace ai_translator_detail {

QString resourceText(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll());
}

bool isCJK(char32_t c)
{
    return (c >= 0x3040 && c <= 0x9FFF) || (c >= 0xAC00 && c <= 0xD7AF);
}

qsizetype cjkCharacters(const QString &text)
{
    const QList<uint> scalars = QStringView(text).toUcs4();
    return std::ranges::count_if(scalars, [](uint c) { return isCJK(c); });
}

qsizetype wordCount(const QString &text)
{
    qsizetype words = 0;
    bool inWord = false;
    for (const QChar c : text) {
        const bool space = c.isSpace();
        if (!space && !inWord)
            ++words;
        inWord = !space;
    }
    return words;
}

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

} // namespace ai_translator_detail

QString AITranslator::Failure::description() const
{
    if (const auto *limit = std::get_if<AIUsageGuard::Limit>(&error))
        return limit->description();
    return std::get<LLMFailure>(error).description();
}

std::optional<AITranslator::Payload::Item> AITranslator::Payload::Item::fromJson(const QJsonValue &value)
{
    if (!value.isObject())
        return std::nullopt;
    const QJsonObject object = value.toObject();
    return Item{lenientInt(object, u"i"), lenientOptionalString(object, u"text")};
}

QString AITranslator::systemPrompt(TranslationLanguage target, bool retry)
{
    static const QString plain = ai_translator_detail::resourceText(u":/ai/translation-system.txt"_s);
    static const QString again = ai_translator_detail::resourceText(u":/ai/translation-system-retry.txt"_s);
    QString prompt = retry ? again : plain;
    return prompt.replace(u"{language}"_s, target.englishName());
}

QString AITranslator::userMessage(const QStringList &texts, const QStringList &context)
{
    QStringList numbered;
    numbered.reserve(texts.size());
    for (qsizetype i = 0; i < texts.size(); ++i)
        numbered.append(u'[' + QString::number(i) + u"] "_s + graphemePrefix(texts.at(i), kLineLimit));
    const QString lines = numbered.join(u'\n');
    if (context.isEmpty())
        return lines;
    QStringList earlier;
    for (const QString &line : context.last(std::min(kContextLines, context.size())))
        earlier.append(graphemePrefix(line, kContextLineLimit));
    return u"Context — earlier lines, do NOT translate:\n"_s + earlier.join(u'\n') + u"\n\nLines to translate:\n"_s
        + lines;
}

std::expected<AITranslator::Texts, LLMFailure> AITranslator::readReply(const QString &reply, qsizetype count)
{
    namespace detail = ai_translator_detail;
    const std::optional<QByteArray> data = jsonObjectData(reply);
    if (!data)
        return std::unexpected(LLMFailure(LLMError::invalidJSON(appLocalized(u"没有找到 JSON"_s))));
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(*data, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::unexpected(detail::badFormat());
    const QJsonValue items = document.object().value(u"items");
    if (items.isUndefined() || items.isNull())
        return std::unexpected(detail::missingItems());
    if (!items.isArray())
        return std::unexpected(detail::badFormat());

    static const QRegularExpression marker(u"^\\s*\\[\\d+\\]\\s*"_s);
    Texts texts(count);
    for (const QJsonValue &element : items.toArray()) {
        const std::optional<Payload::Item> item = Payload::Item::fromJson(element);
        if (!item || !item->i || *item->i < 0 || *item->i >= count)
            continue;
        std::optional<QString> text = item->text;
        if (text)
            text->remove(marker);
        texts[*item->i] = text;
    }
    return texts;
}

QCoro::Task<AITranslator::RequestResult> AITranslator::request(std::shared_ptr<OpenAICompatibleClient> client,
                                                                QStringList texts, TranslationLanguage target,
                                                                QStringList context, bool retry)
{
    const QList<ChatMessage> messages{ChatMessage{u"system"_s, systemPrompt(target, retry)},
                                      ChatMessage{u"user"_s, userMessage(texts, context)}};
    const LLMReply reply = co_await client->complete(messages, true, kMaxTokens, kTemperature);
    if (!reply.value)
        co_return RequestResult{std::unexpected(reply.value.error())};
    std::expected<Texts, LLMFailure> read = readReply(*reply.value, texts.size());
    if (!read)
        co_return RequestResult{std::unexpected(read.error())};
    co_return RequestResult{std::move(*read)};
}

QCoro::Task<AITranslator::Result> AITranslator::translate(QList<TranscriptSegment> lines, TranslationLanguage target,
                                                          QStringList context)
{
    if (const auto allowed = AIUsageGuard::checkTranslation(); !allowed)
        co_return Result{std::unexpected(Failure{allowed.error()})};
    const std::shared_ptr<OpenAICompatibleClient> client =
        OpenAICompatibleClient::gateway(QString::fromLatin1(OpenAICompatibleClient::kTranslationRoute));
    if (!client)
        co_return Result{std::unexpected(Failure{LLMFailure(LLMError::missingAPIKey())})};

    QStringList texts;
    for (const TranscriptSegment &line : std::as_const(lines))
        texts.append(line.text);
    const RequestResult first = co_await request(client, texts, target, context, false);
    if (!first.value)
        co_return Result{std::unexpected(Failure{first.value.error()})};
    Texts translations = *first.value;

    QList<qsizetype> incomplete;
    for (qsizetype i = 0; i < texts.size(); ++i) {
        if (translations.at(i) && isIncomplete(texts.at(i), translations.at(i), target))
            incomplete.append(i);
    }
    if (incomplete.isEmpty())
        co_return Result{translations};
    // The second request is counted too; without allowance, or when it fails, the first answer stands.
    if (!AIUsageGuard::checkTranslation())
        co_return Result{translations};
    QStringList again;
    for (const qsizetype i : std::as_const(incomplete))
        again.append(texts.at(i));
    const RequestResult retried = co_await request(client, again, target, context, true);
    if (!retried.value)
        co_return Result{translations};
    for (qsizetype k = 0; k < incomplete.size(); ++k) {
        const std::optional<QString> &better = retried.value->at(k);
        if (!better)
            continue;
        std::optional<QString> &current = translations[incomplete.at(k)];
        if (!isIncomplete(texts.at(incomplete.at(k)), better, target)
            || graphemeCount(*better) > graphemeCount(current.value_or(QString())))
            current = better;
    }
    co_return Result{translations};
}

bool AITranslator::isIncomplete(const QString &source, const std::optional<QString> &translation,
                                TranslationLanguage target)
{
    namespace detail = ai_translator_detail;
    if (!translation)
        return false;
    const QString trimmed = translation->trimmed();
    if (trimmed.isEmpty())
        return false;
    constexpr qsizetype shortLine = 11;
    const qsizetype words = detail::wordCount(source);
    const qsizetype cjk = detail::cjkCharacters(source);
    if (words <= shortLine && cjk <= shortLine)
        return false;
    if (target == TranslationLanguage::zhHans || target == TranslationLanguage::japanese
        || target == TranslationLanguage::korean) {
        const double threshold = words > shortLine ? double(words) * 1.15 : double(cjk) * 0.5;
        return double(detail::cjkCharacters(trimmed)) < threshold;
    }
    return double(graphemeCount(trimmed)) < 0.65 * double(graphemeCount(source));
}

} // namespace pelko

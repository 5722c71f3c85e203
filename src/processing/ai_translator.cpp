/*
 * Translates a batch of lines with one request and, where needed, a second one for repairs.
 * translate checks the usage allowance, sends the lines numbered by position through request, and
 * gets the texts back by those numbers from readReply. isIncomplete then picks the translations
 * that look cut short; just those lines are sent again with the retry prompt, and the answers are
 * merged in by position. Once the first request has succeeded, a failed second one no longer fails
 * the result.
 */
#include "processing/ai_translator.h"

#include "ai/chat_message.h"
#include "ai/openai_compatible_client.h"
#include "core/grapheme_text.h"

#include <QFile>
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
    // The first range runs from Hiragana to the end of the basic Chinese ideographs, the second
    // holds the Hangul syllables. Punctuation such as "。" (U+3002) lies below both and isn't
    // counted.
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
        // A word starts at each step from space to non-space, so a Chinese sentence without spaces
        // counts as one word.
        if (!space && !inWord)
            ++words;
        inWord = !space;
    }
    return words;
}

} // namespace ai_translator_detail

QString AITranslator::systemPrompt(TranslationLanguage target, bool retry)
{
    // Read once per process; an unreadable resource stays an empty prompt. The placeholder is
    // replaced in a copy, so the kept text serves every language.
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
    // last() must not be asked for more than the list holds, hence the minimum; of five context
    // lines the final three go in, oldest first.
    for (const QString &line : context.last(std::min(kContextLines, context.size())))
        earlier.append(graphemePrefix(line, kContextLineLimit));
    return u"Context — earlier lines, do NOT translate:\n"_s + earlier.join(u'\n') + u"\n\nLines to translate:\n"_s
        + lines;
}

std::expected<AITranslator::Texts, LLMFailure> AITranslator::readReply(const QString &reply, qsizetype count)
{
    std::expected<Texts, LLMFailure> texts = TranslationPayload::readTexts(reply, count);
    if (!texts)
        return texts;
    // Models copy the line numbers of the request into their answers now and then.
    static const QRegularExpression marker(u"^\\s*\\[\\d+\\]\\s*"_s);
    // Entries without a text stay as they are; one leading marker is cut, so "[3] Hallo" becomes
    // "Hallo".
    for (std::optional<QString> &text : *texts) {
        if (text)
            text->remove(marker);
    }
    return texts;
}

QCoro::Task<AITranslator::RequestResult> AITranslator::request(std::shared_ptr<OpenAICompatibleClient> client,
                                                                QStringList texts, TranslationLanguage target,
                                                                QStringList context, bool retry)
{
    const QList<ChatMessage> messages{ChatMessage{u"system"_s, systemPrompt(target, retry)},
                                      ChatMessage{u"user"_s, userMessage(texts, context)}};
    // The count is that of the texts sent here, so in a retry the positions refer to the shorter
    // list, not to the whole batch.
    auto sending = TranslationPayload::request(std::move(client), messages, kMaxTokens, kTemperature, texts.size(),
                                               readReply);
    RequestResult result = co_await std::move(sending);
    co_return result;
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

    // Positions of the lines to repeat. A line without any translation is not among them.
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
        // A repeat that still looks cut short is taken only when it has more graphemes than the
        // first answer.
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
    // A line is judged only when it has more than 11 words or more than 11 CJK characters.
    if (words <= shortLine && cjk <= shortLine)
        return false;
    if (target == TranslationLanguage::zhHans || target == TranslationLanguage::japanese
        || target == TranslationLanguage::korean) {
        // Words decide when there are more than 11, else the source's CJK characters: 20 words
        // call for about 23 characters in the translation, a Chinese line of 40 characters for 20.
        const double threshold = words > shortLine ? double(words) * 1.15 : double(cjk) * 0.5;
        return double(detail::cjkCharacters(trimmed)) < threshold;
    }
    // For other targets the whole lengths are compared: a source of 100 graphemes needs about 65.
    return double(graphemeCount(trimmed)) < 0.65 * double(graphemeCount(source));
}

} // namespace pelko

/*
 * Turns a live audio session into Deepgram's websocket protocol and its JSON replies into text.
 * The whole configuration travels in the query of the listen address, so the base only has to open
 * the request and send one small message before audio can flow. Replies then come in through
 * handleMessage(), which passes finished pieces to the base to be joined into a sentence and shows
 * unfinished text as volatile. A sentence is closed either by a final result marked "speech_final"
 * or by a separate "UtteranceEnd" message.
 */
#include "audio/cloud/deepgram_realtime_transcriber.h"

#include "audio/cloud/realtime_endpoints.h"
#include "audio/cloud/realtime_text.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QRegularExpression>
#include <QUrlQuery>

using namespace Qt::StringLiterals;

namespace pelko {

namespace deepgram_realtime_detail {

// Deepgram takes the regional variant only for English and Chinese.
QString languageParameter(SpeechLanguage language)
{
    switch (language.value()) {
    case SpeechLanguage::enUS:
    case SpeechLanguage::enGB:
    case SpeechLanguage::zhCN: return language.toRaw();
    default: return language.languageCode();
    }
}

// The length limit counts UTF-16 units, while the word limit counts runs between spaces, so
// doubled spaces add no word. A term that is empty or only spaces has no words and is refused, as
// is "a b c d e" with five.
bool usableKeyterm(const QString &term)
{
    if (term.size() > DeepgramRealtimeTranscriber::kLongestKeyterm)
        return false;
    const QStringList words = term.split(u' ', Qt::SkipEmptyParts);
    return !words.isEmpty() && words.size() <= DeepgramRealtimeTranscriber::kMostKeytermWords;
}

// A missing key or a value of another type gives nullopt, not 0.0, so that an absent time or
// confidence is never taken for a real zero.
std::optional<double> number(const QJsonObject &object, const QString &key)
{
    const QJsonValue value = object.value(key);
    return value.isDouble() ? std::optional(value.toDouble()) : std::nullopt;
}

// Two UTF-16 units are taken because a character outside the basic plane, such as a rare CJK
// ideograph, is a surrogate pair; toUcs4() joins the pair into one scalar. Empty text gives 0.
char32_t lastScalar(const QString &text)
{
    const QList<uint> scalars = text.right(2).toUcs4();
    return scalars.isEmpty() ? 0 : char32_t(scalars.last());
}

char32_t firstScalar(const QString &text)
{
    const QList<uint> scalars = text.left(2).toUcs4();
    return scalars.isEmpty() ? 0 : char32_t(scalars.first());
}

} // namespace deepgram_realtime_detail

DeepgramRealtimeTranscriber::DeepgramRealtimeTranscriber(QString apiKey, SpeechLanguage language, QStringList keyterms)
    : CloudWebSocketTranscriberBase(std::move(apiKey), language)
    , m_keyterms(std::move(keyterms))
{
}

QString DeepgramRealtimeTranscriber::providerName() const
{
    return u"Deepgram"_s;
}

QUrl DeepgramRealtimeTranscriber::listenURL() const
{
    namespace detail = deepgram_realtime_detail;
    QUrlQuery query;
    query.addQueryItem(u"model"_s, u"nova-3"_s);
    query.addQueryItem(u"language"_s, detail::languageParameter(language()));
    query.addQueryItem(u"encoding"_s, u"linear16"_s);
    query.addQueryItem(u"sample_rate"_s, QString::number(AudioBuffer::kCaptureSampleRate));
    query.addQueryItem(u"channels"_s, u"1"_s);
    query.addQueryItem(u"interim_results"_s, u"true"_s);
    query.addQueryItem(u"punctuate"_s, u"true"_s);
    query.addQueryItem(u"smart_format"_s, u"true"_s);
    query.addQueryItem(u"endpointing"_s, u"300"_s);
    query.addQueryItem(u"utterance_end_ms"_s, u"1200"_s);
    // Each accepted term becomes a "keyterm" item of its own, and an unusable one is left out
    // without an error. "C++" is sent as "C%2B%2B".
    for (const QString &term : m_keyterms) {
        // Only the unreserved characters stay literal, so "+" or "&" inside a term can never read as a separator.
        if (detail::usableKeyterm(term))
            query.addQueryItem(u"keyterm"_s, QString::fromLatin1(QUrl::toPercentEncoding(term)));
    }
    QUrl url(QString::fromLatin1(kDeepgramListenURL));
    url.setQuery(query);
    return url;
}

QNetworkRequest DeepgramRealtimeTranscriber::makeRequest() const
{
    QNetworkRequest request(listenURL());
    request.setTransferTimeout(60000);
    request.setRawHeader("Authorization", (m_authScheme + u' ' + apiKey()).toUtf8());
    return request;
}

QCoro::Task<std::optional<ConnectFailure>> DeepgramRealtimeTranscriber::afterConnect()
{
    // The keepalive doubles as the first message, so a socket that cannot write fails the
    // connection here. The dereference relies on keepaliveMessage() returning a value in this
    // class.
    return sendFirstMessage(*keepaliveMessage());
}

std::optional<QString> DeepgramRealtimeTranscriber::keepaliveMessage() const
{
    return uR"({"type":"KeepAlive"})"_s;
}

std::optional<QString> DeepgramRealtimeTranscriber::finalizeMessage() const
{
    return uR"({"type":"Finalize"})"_s;
}

QString DeepgramRealtimeTranscriber::closeMessage() const
{
    return uR"({"type":"CloseStream"})"_s;
}

// Outer spaces and tabs are stripped first, so the seam never gets two spaces: "hello " and "
// world" give "hello world". If one side is blank, the other comes back without a separator, which
// lets the first piece of a sentence start cleanly.
QString DeepgramRealtimeTranscriber::joinWords(const QString &first, const QString &second)
{
    namespace detail = deepgram_realtime_detail;
    const QString left = trimmingCharacters(first, u" \t");
    const QString right = trimmingCharacters(second, u" \t");
    if (left.isEmpty())
        return right;
    if (right.isEmpty())
        return left;
    if (isCJKCharacter(detail::lastScalar(left)) || isCJKCharacter(detail::firstScalar(right)))
        return left + right;
    return left + u' ' + right;
}

QString DeepgramRealtimeTranscriber::joinText(const QString &sentence, const QString &piece) const
{
    return joinWords(sentence, piece);
}

void DeepgramRealtimeTranscriber::handleMessage(const QJsonObject &message)
{
    // A missing or non-string type reads as an empty string and, like an unknown type, is ignored.
    const QString type = message.value(u"type"_s).toString();
    if (type == u"Results"_s) {
        handleResults(message);
    } else if (type == u"UtteranceEnd"_s) {
        flushSentence();
    } else if (type == u"Error"_s) {
        const QJsonValue description = message.value(u"description"_s);
        const QJsonValue text = message.value(u"message"_s);
        const QString upstream = description.isString() ? description.toString()
                                 : text.isString()      ? text.toString()
                                                        : realtimeGenericErrorText();
        reportUpstreamError(upstream);
    }
}

void DeepgramRealtimeTranscriber::handleResults(const QJsonObject &message)
{
    namespace detail = deepgram_realtime_detail;
    // Missing or mistyped levels turn into empty objects and arrays, so a malformed result ends up
    // as empty text and needs no separate error path. Only the first alternative is used.
    const QJsonArray alternatives = message.value(u"channel"_s).toObject().value(u"alternatives"_s).toArray();
    const QJsonObject first = alternatives.isEmpty() ? QJsonObject() : alternatives.first().toObject();
    QString text = first.value(u"transcript"_s).toString().trimmed();
    if (containsCJKText(text))
        text = removingCJKSpacing(text);

    const std::optional<double> start = detail::number(message, u"start"_s);
    // The end exists exactly when the start does: start 2.0 with duration 1.5 gives 3.5, and a
    // missing duration makes the end equal the start. The timing callback below depends on this
    // when it dereferences the end after testing only the start.
    const std::optional<double> end =
        start ? std::optional(*start + detail::number(message, u"duration"_s).value_or(0.0)) : std::nullopt;
    const std::optional<double> confidence = detail::number(first, u"confidence"_s);

    if (!text.isEmpty() && start && onTokenTiming)
        onTokenTiming(*end, sentSeconds(), Clock::shared().now());

    // A final result with empty text adds no piece but can still carry "speech_final", so the
    // flush is decided outside the text check.
    if (message.value(u"is_final"_s).toBool(false)) {
        if (!text.isEmpty())
            appendFinalPiece(text, start, end, confidence);
        if (message.value(u"speech_final"_s).toBool(false))
            flushSentence();
        else
            publishVolatile(QString(), std::nullopt);
        // Without this return the final text would also be published as volatile, although it
        // already belongs to the sentence.
        return;
    }
    publishVolatile(text, confidence);
}

} // namespace pelko

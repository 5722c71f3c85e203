/*
 * Speaks Soniox's message format on top of the shared websocket base. Once connected it sends one
 * JSON configuration, then each reply is read into tokens, and final tokens are sorted into
 * ordered pieces that extend the sentence, end it or add to a translation. Tokens that are not
 * final only make up the volatile text, rebuilt from scratch with each reply. The start and end of
 * the translation unit carry over between replies, so replies must be handled one at a time and in
 * order. A refusal of strict hints or translation is stored in the settings, which the next
 * configuration reads.
 */
#include "audio/cloud/soniox_realtime_transcriber.h"

#include "audio/cloud/realtime_endpoints.h"
#include "core/settings.h"
#include "core/stored_json.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QUrl>

using namespace Qt::StringLiterals;

namespace pelko {

namespace soniox_realtime_detail {

bool flag(const char *key)
{
    return Settings::standard().boolValue(QString::fromLatin1(key)).value_or(false);
}

// Nothing in this class lowers a flag again, so a refusal holds for later sessions too.
void raiseFlag(const char *key)
{
    Settings::standard().setBool(QString::fromLatin1(key), true);
}

// Milliseconds become seconds: 1500 gives 1.5. A missing time stays absent instead of turning into
// 0, which would look like the start of the recording.
std::optional<double> seconds(const QJsonObject &token, const QString &key)
{
    const QJsonValue value = token.value(key);
    return value.isDouble() ? std::optional(value.toDouble() / 1000.0) : std::nullopt;
}

// One token as Soniox sends it; every field of unexpected shape reads as absent.
struct Token {
    QString text;
    bool isFinal = false;
    bool translated = false;
    std::optional<double> start;
    std::optional<double> end;
    std::optional<double> confidence;
    std::optional<QString> speaker;

    // Markers arrive in the text field like spoken words, so each use of a token's text has to
    // rule them out first.
    bool isMarker() const { return text == u"<end>"_s || text == u"<fin>"_s; }

    static Token read(const QJsonObject &object)
    {
        Token token;
        token.text = object.value(u"text"_s).toString();
        token.isFinal = object.value(u"is_final"_s).toBool(false);
        token.translated = object.value(u"translation_status"_s).toString() == u"translation"_s;
        token.start = seconds(object, u"start_ms"_s);
        token.end = seconds(object, u"end_ms"_s);
        const QJsonValue confidence = object.value(u"confidence"_s);
        if (confidence.isDouble())
            token.confidence = confidence.toDouble();
        const QJsonValue speaker = object.value(u"speaker"_s);
        // The speaker may come as a string or a number; both become text so that speakers can be
        // compared directly.
        if (speaker.isString())
            token.speaker = speaker.toString();
        else if (speaker.isDouble())
            token.speaker = QString::fromLatin1(formatJsonDouble(speaker.toDouble()));
        return token;
    }
};

} // namespace soniox_realtime_detail

SonioxRealtimeTranscriber::SonioxRealtimeTranscriber(QString apiKey, SpeechLanguage language)
    : CloudWebSocketTranscriberBase(std::move(apiKey), language)
{
}

QString SonioxRealtimeTranscriber::providerName() const
{
    return u"Soniox"_s;
}

QNetworkRequest SonioxRealtimeTranscriber::makeRequest() const
{
    QNetworkRequest request(QUrl(QString::fromLatin1(kSonioxRealtimeURL)));
    request.setTransferTimeout(60000);
    request.setRawHeader("Authorization", "Bearer " + apiKey().toUtf8());
    return request;
}

QByteArray SonioxRealtimeTranscriber::configurationMessage() const
{
    namespace detail = soniox_realtime_detail;
    const QString code = language().languageCode();
    JsonArray hints;
    hints.emplace_back(code);
    // Chinese speakers switch to English words often enough that strict hints would hurt.
    if (code == u"zh"_s)
        hints.emplace_back(u"en"_s);
    // Strict only makes sense with a single hint: "de" alone is sent as strict, while "zh" has
    // gained "en" above and is not.
    const bool strict = hints.size() == 1 && !detail::flag(kSonioxStrictUnsupportedKey);

    JsonObject config{
        {u"model"_s, u"stt-rt-v6"_s},
        {u"audio_format"_s, u"pcm_s16le"_s},
        {u"sample_rate"_s, AudioBuffer::kCaptureSampleRate},
        {u"num_channels"_s, 1},
        {u"language_hints"_s, std::move(hints)},
        {u"enable_endpoint_detection"_s, true},
        {u"enable_speaker_diarization"_s, true},
    };
    if (strict)
        config.insert(u"language_hints_strict"_s, true);
    if (m_translationTarget && !detail::flag(kSonioxTranslationUnsupportedKey)) {
        // Only the first two letters of the code are sent, so "en-US" would go out as "en".
        config.insert(u"translation"_s, JsonObject{{u"type"_s, u"one_way"_s},
                                                   {u"target_language"_s, m_translationTarget->code().left(2)}});
    }
    if (grantId().isEmpty())
        config.insert(u"client_reference_id"_s, u"pelko"_s);
    return writeJson(config).value_or(QByteArrayLiteral("{}"));
}

QCoro::Task<std::optional<ConnectFailure>> SonioxRealtimeTranscriber::afterConnect()
{
    return sendFirstMessage(QString::fromUtf8(configurationMessage()));
}

std::optional<QString> SonioxRealtimeTranscriber::keepaliveMessage() const
{
    return uR"({"type":"keepalive"})"_s;
}

std::optional<QString> SonioxRealtimeTranscriber::finalizeMessage() const
{
    return uR"({"type":"finalize"})"_s;
}

void SonioxRealtimeTranscriber::handleMessage(const QJsonObject &message)
{
    namespace detail = soniox_realtime_detail;
    using detail::Token;
    // An error ends the handling here; tokens in the same message are not read.
    if (message.contains(u"error_code"_s) || message.contains(u"error_message"_s)) {
        handleError(message);
        return;
    }

    std::vector<Token> tokens;
    for (const QJsonValue &value : message.value(u"tokens"_s).toArray())
        tokens.push_back(Token::read(value.toObject()));

    // Takes the furthest end among spoken tokens, final or not: ends of 1.2 and 0.9 give 1.2.
    // Translations and markers are left out because they are not speech, and nothing is reported
    // when no token has an end.
    std::optional<double> latestEnd;
    for (const Token &token : tokens) {
        if (!token.translated && !token.isMarker() && token.end)
            latestEnd = std::max(latestEnd.value_or(*token.end), *token.end);
    }
    if (latestEnd && onTokenTiming)
        onTokenTiming(*latestEnd, sentSeconds(), Clock::shared().now());

    // Final tokens are collected in arrival order and applied in a second pass, so a marker closes
    // exactly the text that came before it. Markers and translations that are not yet final are
    // dropped.
    std::vector<Piece> pieces;
    QString volatileText;
    std::vector<std::optional<double>> finalConfidences;
    double volatileConfidenceSum = 0.0;
    int volatileConfidenceCount = 0;
    for (const Token &token : tokens) {
        if (token.isMarker()) {
            if (token.isFinal)
                pieces.push_back({Piece::Kind::endOfSentence, {}, {}, {}, {}});
            continue;
        }
        if (token.translated) {
            if (token.isFinal)
                pieces.push_back({Piece::Kind::translation, token.text, {}, {}, {}});
            continue;
        }
        if (token.isFinal) {
            pieces.push_back({Piece::Kind::final, token.text, token.start, token.end, token.speaker});
            // Pushed together with its piece, even when absent, so that the nth final piece below
            // finds the nth confidence.
            finalConfidences.push_back(token.confidence);
        } else {
            volatileText += token.text;
            if (token.confidence) {
                volatileConfidenceSum += *token.confidence;
                ++volatileConfidenceCount;
            }
        }
    }
    // Tokens without a confidence do not weigh in: 0.8, none and 0.6 average to 0.7. With no
    // values at all the result is absent, which also avoids dividing by zero.
    const std::optional<double> volatileConfidence =
        volatileConfidenceCount > 0 ? std::optional(volatileConfidenceSum / volatileConfidenceCount) : std::nullopt;

    size_t finalIndex = 0;
    QString translated;
    for (const Piece &piece : pieces) {
        switch (piece.kind) {
        case Piece::Kind::final: {
            // The first spoken piece after a translation opens a new unit. Pieces at 1.0–1.8 and
            // 1.8–2.5 followed by their translation make the unit 1.0–2.5; a piece starting at 3.0
            // then resets it and becomes its start.
            if (m_unitTranslated) {
                m_unitStart.reset();
                m_unitEnd.reset();
                m_unitTranslated = false;
            }
            if (!m_unitStart)
                m_unitStart = piece.start;
            if (piece.end)
                m_unitEnd = piece.end;
            const std::optional<double> confidence =
                finalIndex < finalConfidences.size() ? finalConfidences[finalIndex] : std::nullopt;
            // Must advance before the empty-text exit, or each later piece would get its
            // predecessor's confidence.
            ++finalIndex;
            if (piece.text.isEmpty())
                break;
            // The speaker is settled before the text is added, so that a change closes the old
            // sentence without the new speaker's words in it.
            if (piece.speaker)
                noteSpeaker(*piece.speaker);
            appendFinalPiece(piece.text, piece.start, piece.end, confidence);
            break;
        }
        case Piece::Kind::translation:
            // Does not reset the unit yet: more translation may follow in a later reply and still
            // needs the same start and end.
            m_unitTranslated = true;
            translated += piece.text;
            break;
        case Piece::Kind::endOfSentence: flushSentence(); break;
        }
    }

    if (!translated.isEmpty() && m_translationTarget && !detail::flag(kSonioxTranslationUnsupportedKey)
        && onTranslation)
        onTranslation(translated, m_unitStart, m_unitEnd);

    // Runs for every reply that is not an error, so an empty text is published too, for instance
    // when all words have just become final.
    publishVolatile(volatileText, volatileConfidence);

    // The last sentence may have had no end marker, so the end of the stream closes it.
    if (message.value(u"finished"_s).toBool(false))
        flushSentence();
}

void SonioxRealtimeTranscriber::noteSpeaker(const QString &speaker)
{
    const std::optional<QString> current = sentenceSpeaker();
    // Text that came without a speaker is not split off; it goes to the first speaker named after
    // it.
    if (current && *current != speaker && !sentenceIsBlank())
        flushSentence();
    if (!sentenceSpeaker())
        setSentenceSpeaker(speaker);
}

void SonioxRealtimeTranscriber::handleError(const QJsonObject &message)
{
    namespace detail = soniox_realtime_detail;
    const QJsonValue errorMessage = message.value(u"error_message"_s);
    if (errorMessage.isString()) {
        const QString text = errorMessage.toString();
        // Flags are raised before the error is reported, so a connection configured after the
        // report already leaves out the refused option.
        if (text.contains(u"language_hints_strict"_s))
            detail::raiseFlag(kSonioxStrictUnsupportedKey);
        // Counts only if this session asked for a translation; otherwise an error that merely
        // mentions the word would switch the feature off for later ones.
        if (m_translationTarget && !detail::flag(kSonioxTranslationUnsupportedKey)
            && text.contains(u"translation"_s, Qt::CaseInsensitive))
            detail::raiseFlag(kSonioxTranslationUnsupportedKey);
    }
    // A reply with only an error code, or a message that is not a string, is reported with the
    // generic text.
    const QString upstream = errorMessage.isString() ? errorMessage.toString() : realtimeGenericErrorText();
    reportUpstreamError(upstream);
}

} // namespace pelko

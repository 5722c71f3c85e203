#pragma once
// The Soniox realtime engine: a configuration message opens the stream, and Soniox answers with token replies
// whose final tokens build sentences (split where the speaker changes or a final "<end>" / "<fin>" marker
// arrives) and whose translated tokens make up the translation of the current unit. Two user defaults remember
// what Soniox once refused, so that later connections stop asking for it.
#include "audio/cloud/cloud_websocket_transcriber_base.h"
#include "model/translation_language.h"

#include <QByteArray>
#include <functional>
#include <optional>

namespace pelko {

inline constexpr auto kSonioxStrictUnsupportedKey = "soniox.strictUnsupported";
inline constexpr auto kSonioxTranslationUnsupportedKey = "soniox.translationUnsupported";

class SonioxRealtimeTranscriber final : public CloudWebSocketTranscriberBase
{
public:
    // The translated text of (part of) a unit, with the unit's start and end in seconds of recording audio.
    using TranslationCallback =
        std::function<void(const QString &text, std::optional<double> unitStart, std::optional<double> unitEnd)>;

    SonioxRealtimeTranscriber(QString apiKey, SpeechLanguage language);

    // Set before start(); none asks for no translation.
    std::optional<TranslationLanguage> translationTarget() const { return m_translationTarget; }
    void setTranslationTarget(std::optional<TranslationLanguage> target) { m_translationTarget = target; }
    // Set before start(); called on the socket thread.
    TranslationCallback onTranslation;

    // The first message of every connection, as sent.
    QByteArray configurationMessage() const;

protected:
    QString providerName() const override;
    QNetworkRequest makeRequest() const override;
    QCoro::Task<std::optional<ConnectFailure>> afterConnect() override;
    void handleMessage(const QJsonObject &message) override;
    std::optional<QString> keepaliveMessage() const override;
    int keepaliveInterval() const override { return 15; }
    std::optional<QString> finalizeMessage() const override;
    QString closeMessage() const override { return {}; }

private:
    struct Piece {
        enum class Kind { final, translation, endOfSentence };
        Kind kind = Kind::final;
        QString text;
        std::optional<double> start;
        std::optional<double> end;
        std::optional<QString> speaker;
    };

    void handleError(const QJsonObject &message);
    // Flushes the sentence when the speaker differs from the sentence's, then takes the speaker for it.
    void noteSpeaker(const QString &speaker);

    std::optional<TranslationLanguage> m_translationTarget;
    // The current translation unit; touched only by the reader of replies.
    std::optional<double> m_unitStart;
    std::optional<double> m_unitEnd;
    bool m_unitTranslated = false;
};

} // namespace pelko

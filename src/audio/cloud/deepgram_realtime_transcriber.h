#pragma once
// The Deepgram realtime engine: the listen URL carries the whole configuration (and the vocabulary terms), and
// Deepgram answers with results, interim or final, whose "speech_final" ends the sentence being built.
#include "audio/cloud/cloud_websocket_transcriber_base.h"

#include <QStringList>

namespace pelko {

class DeepgramRealtimeTranscriber final : public CloudWebSocketTranscriberBase
{
public:
    static constexpr qsizetype kLongestKeyterm = 40;
    static constexpr qsizetype kMostKeytermWords = 4;

    DeepgramRealtimeTranscriber(QString apiKey, SpeechLanguage language, QStringList keyterms = {});

    // Set before start().
    QStringList keyterms() const { return m_keyterms; }
    void setKeyterms(const QStringList &keyterms) override { m_keyterms = keyterms; }
    // The word before the key in the Authorization header: "Token" for a user's own key, "Bearer" for the
    // short-lived keys of the maker's server.
    QString authScheme() const { return m_authScheme; }
    void setAuthScheme(const QString &scheme) { m_authScheme = scheme; }

    // The listen address with its query, as the upgrade request uses it.
    QUrl listenURL() const;
    // Joins two pieces of text with one space, or with none where either side of the seam is CJK.
    static QString joinWords(const QString &first, const QString &second);

protected:
    QString providerName() const override;
    QNetworkRequest makeRequest() const override;
    QCoro::Task<std::optional<ConnectFailure>> afterConnect() override;
    void handleMessage(const QJsonObject &message) override;
    std::optional<QString> keepaliveMessage() const override;
    int keepaliveInterval() const override { return 5; }
    std::optional<QString> finalizeMessage() const override;
    QString closeMessage() const override;
    QString joinText(const QString &sentence, const QString &piece) const override;

private:
    void handleResults(const QJsonObject &message);

    QStringList m_keyterms;
    QString m_authScheme = QStringLiteral("Token");
};

} // namespace pelko

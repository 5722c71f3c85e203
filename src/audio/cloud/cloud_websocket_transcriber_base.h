#pragma once
// The shared machinery of the realtime cloud engines. A provider subclass supplies only its upgrade request, the
// messages its service expects and the reader of its replies; the base streams the captured audio as binary
// frames, keeps an idle connection open, notices a connection too slow to carry the audio, flushes and finishes
// within fixed times, reports a failure at most once and joins the provider's final pieces into sentences.
//
// Threads: the websocket lives on the thread that calls start() (its "socket thread"), and every send, reply,
// loop and time limit runs there. append() runs on the capture thread: it only copies bytes under the lock and
// queues the send to the socket thread. The engine must be owned by a std::shared_ptr (the loops and send
// completions hold it weakly) and released on the socket thread or after finish(). Every wait goes through the
// Clock.
#include "audio/cloud/cloud_realtime_error.h"
#include "audio/cloud/realtime_errors.h"
#include "audio/live_transcriber.h"
#include "core/clock.h"
#include "model/speech_language.h"

#include <QByteArray>
#include <QMutex>
#include <QNetworkRequest>
#include <QString>
#include <QUrl>
#include <coroutine>
#include <deque>
#include <expected>
#include <memory>
#include <optional>

class QJsonObject;
class QWebSocket;

namespace pelko {

class OnceFlag;

class CloudWebSocketTranscriberBase : public CloudWebSocketTranscriber,
                                      public std::enable_shared_from_this<CloudWebSocketTranscriberBase>
{
public:
    static constexpr qsizetype kChunkBytes = 1600; // 50 ms of capture audio
    static constexpr Milliseconds kConnectLimit{10000};
    static constexpr Milliseconds kStallCheckInterval{1000};
    static constexpr double kStallBaseSeconds = 8.0;
    static constexpr double kStallPerAudioSecond = 0.25;
    static constexpr double kKeepaliveAfterSilence = 3.0;
    static constexpr Milliseconds kFlushWait{1500};
    static constexpr Milliseconds kCloseSendLimit{2000};
    static constexpr Milliseconds kRepliesEndLimit{3000};
    static constexpr double kLowConfidence = 0.75;
    static constexpr qsizetype kLongestSentence = 400;

    CloudWebSocketTranscriberBase(QString apiKey, SpeechLanguage language);
    ~CloudWebSocketTranscriberBase() override;

    // The connection: returns once it is usable, or the reason it is not. An engine serves one connection; after
    // a failed connect it is dead and reports nothing more.
    QCoro::Task<std::expected<void, CloudRealtimeError>> connect();

    // LiveTranscriber
    QCoro::Task<std::expected<void, LiveEngineError>> start() override;
    void append(const AudioBuffer &buffer) override;
    QCoro::Task<> flush() override;
    QCoro::Task<> finish() override;

    // CloudWebSocketTranscriber
    bool stalledFlag() const override;
    QString grantId() const override;
    void setGrantId(const QString &grantId);

    const QString &apiKey() const { return m_apiKey; }
    SpeechLanguage language() const { return m_language; }
    double sentSeconds() const;

    // Test-only: opens the provider's request on this local server instead (scheme, host and port replaced; path,
    // query and headers kept). Anything but a loopback address is ignored, so a key only ever travels to its
    // provider or to the test's own machine.
    void redirectForTesting(const QUrl &localServer);

protected:
    // Overridden by the providers.
    virtual QString providerName() const { return {}; }
    // The upgrade request with endpoint, query and authorisation.
    virtual QNetworkRequest makeRequest() const = 0;
    // Sends what the service needs first; completes when the connection is usable, or says why it is not.
    virtual QCoro::Task<std::optional<ConnectFailure>> afterConnect() { co_return std::nullopt; }
    // One reply that decoded as a JSON object.
    virtual void handleMessage(const QJsonObject &message) { Q_UNUSED(message); }
    virtual std::optional<QString> keepaliveMessage() const { return std::nullopt; }
    virtual int keepaliveInterval() const { return 8; }
    virtual std::optional<QString> finalizeMessage() const { return std::nullopt; }
    virtual QString closeMessage() const { return {}; }
    virtual QString joinText(const QString &sentence, const QString &piece) const { return sentence + piece; }

    // For the providers' readers.
    // Sends a text frame after everything queued before it; yields whether the socket wrote it.
    QCoro::Task<bool> sendText(const QString &text);
    // For afterConnect(): sends the service's first message; a send that fails fails the connection.
    QCoro::Task<std::optional<ConnectFailure>> sendFirstMessage(QString text);
    // A provider's error reply: its text goes to the log only, and the user sees the cloud's generic failure.
    void reportUpstreamError(const QString &upstreamText);
    void appendFinalPiece(const QString &text, std::optional<double> start, std::optional<double> end,
                          std::optional<double> confidence);
    void publishVolatile(const QString &text, std::optional<double> confidence);
    void flushSentence();
    void reportFailure(const QString &message);
    void setSentenceSpeaker(std::optional<QString> speaker);
    std::optional<QString> sentenceSpeaker() const;
    // Whether the sentence being built holds nothing but spaces and tabs.
    bool sentenceIsBlank() const;
    double lastFinalEnd() const;
    // The lock that guards the engine's state; readers may take it for fields of their own.
    QMutex &lock() const { return m_lock; }

private:
    struct Sentence {
        QString text;
        std::optional<double> start;
        std::optional<double> end;
        std::optional<QString> speaker;
    };
    struct Unacked {
        Milliseconds at;
        double seconds;
    };
    class Outbox;

    enum class Phase { created, connecting, streaming, dead };

    // Under the lock: takes everything held, counts it as sent and queues it. Empty when nothing was held.
    void takeAndQueueLocked(QByteArray &&bytes);
    void drainPending();
    std::optional<Sentence> takeSentenceLocked();
    bool checkStall();
    void receiveEnded(const QString &errorText);
    void resumeDoneWaiter();
    void handleReply(const QByteArray &payload);
    QCoro::Task<std::optional<ConnectFailure>> openAndConfigure();
    QCoro::Task<> waitUntilDone();
    static QCoro::Task<> sendIgnoringResult(std::shared_ptr<CloudWebSocketTranscriberBase> self, QString text);
    static QCoro::Task<> runConnectHook(std::shared_ptr<CloudWebSocketTranscriberBase> self,
                                        std::shared_ptr<Outbox> outbox, std::shared_ptr<OnceFlag> decided,
                                        std::shared_ptr<std::optional<ConnectFailure>> outcome,
                                        std::shared_ptr<std::optional<int>> upgradeStatus);

    // The stall watch and the keepalive, on the socket thread; finish() stops them.
    void startLoops();
    void stopLoops();

    const QString m_apiKey;
    const SpeechLanguage m_language;
    std::optional<QUrl> m_testServer;
    std::shared_ptr<Outbox> m_outbox; // the websocket and its sends; lives on the socket thread
    std::unique_ptr<RepeatingTimer> m_stallWatch;
    std::unique_ptr<RepeatingTimer> m_keepalive;

    mutable QMutex m_lock;
    QString m_grantId;
    Phase m_phase = Phase::created;
    QByteArray m_pendingAudio;
    double m_sentSeconds = 0.0;
    std::deque<Unacked> m_unacked;
    std::optional<Milliseconds> m_lastAudioAt;
    bool m_stalled = false;
    bool m_endSent = false;
    bool m_finished = false;
    bool m_receiveEnded = false;
    bool m_failed = false;
    bool m_keepaliveInFlight = false;
    std::coroutine_handle<> m_doneWaiter;
    std::vector<QByteArray> m_earlyReplies;
    QString m_sentence;
    std::optional<double> m_sentenceStart;
    std::optional<double> m_sentenceEnd;
    std::optional<QString> m_sentenceSpeaker;
    double m_lastFinalEnd = 0.0;
    double m_sentenceConfSum = 0.0;
    qint64 m_sentenceConfCount = 0;
};

} // namespace pelko

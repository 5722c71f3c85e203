#pragma once
// A live engine on Mistral's realtime transcription websocket. Unlike the Soniox and Deepgram engines it does not
// use the shared cloud base: it sends its audio as Base64 inside JSON messages, in batches of `chunkBytes`, and
// turns the server's text deltas into volatile text and its segments and turn ends into finals. Nothing in the
// program builds it yet (the engine factory refuses Mistral); it is complete so that it can be switched on.
//
// Threads: the websocket lives on the thread that calls start(), and replies, callbacks and time limits run
// there; append() may run on any thread and only copies bytes under the lock before queueing a send. Owned by a
// std::shared_ptr: replies and send completions hold it weakly.
#include "audio/live_transcriber.h"
#include "core/clock.h"
#include "model/speech_language.h"

#include <QByteArray>
#include <QJsonObject>
#include <QMutex>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <coroutine>
#include <memory>
#include <optional>

namespace pelko {

class OnceFlag;

class MistralRealtimeTranscriber final : public LiveTranscriber,
                                         public std::enable_shared_from_this<MistralRealtimeTranscriber>
{
public:
    static constexpr auto kDefaultModel = "voxtral-mini-transcribe-realtime-2602";
    static constexpr qsizetype kDefaultChunkBytes = 1600; // 50 ms of capture audio
    static constexpr Milliseconds kFirstReplyLimit{10000};
    static constexpr Milliseconds kFlushWait{1500};
    static constexpr Milliseconds kDoneLimit{8000};
    static constexpr qsizetype kLongestPendingText = 400;

    // `languageCode` is the recording language's two-letter code; `sampleRate` that of the appended audio.
    MistralRealtimeTranscriber(QString apiKey, SpeechLanguage language, QStringList vocabulary = {},
                               QString model = QString::fromLatin1(kDefaultModel),
                               qsizetype chunkBytes = kDefaultChunkBytes,
                               double sampleRate = AudioBuffer::kCaptureSampleRate);
    ~MistralRealtimeTranscriber() override;

    // LiveTranscriber
    QCoro::Task<std::expected<void, LiveEngineError>> start() override;
    void append(const AudioBuffer &buffer) override;
    QCoro::Task<> flush() override;
    QCoro::Task<> finish() override;

    const QString &model() const { return m_model; }
    const QString &languageCode() const { return m_languageCode; }
    const QStringList &vocabulary() const { return m_vocabulary; }
    qsizetype chunkBytes() const { return m_chunkBytes; }
    double sampleRate() const { return m_sampleRate; }
    double sentSeconds() const;

    // The messages as sent.
    QByteArray sessionUpdateMessage() const;
    static QByteArray audioAppendMessage(const QByteArray &audio);

    // Test-only: opens the connection on this local server instead (scheme, host and port replaced). Anything but
    // a loopback address is ignored.
    void redirectForTesting(const QUrl &localServer);

private:
    class Channel;
    struct FirstReply;
    enum class Phase { created, awaitingFirst, configuring, receiving, ended };

    // Socket thread.
    void received(const QByteArray &payload);
    void receiveFailed(const QString &errorText);
    void handleEvent(const QJsonObject &event);
    void commitPending(double time);
    QString upstreamErrorText(const QJsonObject &event) const;
    // The mended callback: a failure is reported once, and never after finish().
    void reportFailure(const QString &message);

    // Any thread.
    void drainPending();
    void sendBatch(QByteArray batch);
    QCoro::Task<bool> sendAwaited(const QString &text);
    QCoro::Task<> waitUntilDone();
    void resumeDoneWaiter();
    std::shared_ptr<Channel> channel() const;

    const QString m_apiKey;
    const QString m_model;
    const QString m_languageCode;
    const QStringList m_vocabulary;
    const qsizetype m_chunkBytes;
    const double m_sampleRate;
    std::optional<QUrl> m_testServer;

    // Socket thread only.
    Phase m_phase = Phase::created;
    std::shared_ptr<FirstReply> m_firstReply;
    std::vector<QByteArray> m_earlyReplies;
    std::optional<QString> m_earlyFailure;
    std::unique_ptr<OnceFlag> m_failureReported;

    mutable QMutex m_lock;
    std::shared_ptr<Channel> m_channel;
    QByteArray m_pendingAudio;
    double m_sentSeconds = 0.0;
    QString m_pendingText;
    std::optional<double> m_pendingStart;
    double m_lastFinalEnd = 0.0;
    bool m_finished = false;
    bool m_receiveEnded = false;
    std::coroutine_handle<> m_doneWaiter;
};

} // namespace pelko

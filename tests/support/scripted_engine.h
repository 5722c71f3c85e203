#pragma once
// Live engines, an engine factory, a speech detector and a network watch whose behaviour the test writes: an engine
// records the audio it is given and says what the test tells it to, a start can be held open until the test
// lets it finish, and the factory hands out prepared results in order.
#include "audio/live_engine_factory.h"
#include "audio/live_transcriber.h"
#include "audio/speech_activity_detector.h"
#include "platform/network_watch.h"

#include <QMutex>
#include <QObject>
#include <atomic>
#include <deque>
#include <vector>

namespace pelko::test {

// Lets a coroutine wait until the test opens it.
class TestGate : public QObject
{
    Q_OBJECT
public:
    bool isOpen() const { return m_open; }
    void open()
    {
        m_open = true;
        Q_EMIT opened();
    }
    QCoro::Task<> wait();

Q_SIGNALS:
    void opened();

private:
    bool m_open = false;
};

// What a scripted engine was given and was asked to do; shared by the device and the cloud variant.
class EngineScript
{
public:
    // The result of the next start(); success unless set.
    std::expected<void, LiveEngineError> startResult;
    // When set, start() waits for the gate before it returns.
    std::shared_ptr<TestGate> startGate;
    // Finals delivered by finish() before it returns: text, start, end.
    std::vector<std::tuple<QString, std::optional<double>, std::optional<double>>> finalsOnFinish;
    // What punctuates() answers: false for an engine whose finals carry no sentence punctuation.
    bool punctuated = true;

    int startCalls() const { return m_startCalls; }
    int flushCalls() const { return m_flushCalls; }
    int finishCalls() const { return m_finishCalls; }

    // Everything appended so far, in order (any thread).
    std::vector<AudioBuffer> appended() const;
    qint64 appendedFrames() const;
    int appendCalls() const;

protected:
    void record(const AudioBuffer &buffer);
    int m_startCalls = 0;
    int m_flushCalls = 0;
    int m_finishCalls = 0;

private:
    mutable QMutex m_lock;
    std::vector<AudioBuffer> m_appended;
};

template<typename Base>
class ScriptedEngineOf : public Base, public EngineScript
{
public:
    QCoro::Task<std::expected<void, LiveEngineError>> start() override
    {
        ++m_startCalls;
        if (startGate)
            co_await startGate->wait();
        co_return startResult;
    }
    void append(const AudioBuffer &buffer) override { record(buffer); }
    bool punctuates() const override { return punctuated; }
    QCoro::Task<> flush() override
    {
        ++m_flushCalls;
        co_return;
    }
    QCoro::Task<> finish() override
    {
        ++m_finishCalls;
        for (const auto &[text, from, to] : finalsOnFinish)
            sendFinal(text, from, to);
        co_return;
    }

    // Callbacks as the engine would call them, on the calling thread.
    void sendFinal(const QString &text, std::optional<double> from = {}, std::optional<double> to = {},
                   std::optional<QString> speaker = {})
    {
        if (this->onFinal)
            this->onFinal(text, from, to, speaker);
        if (this->onVolatile)
            this->onVolatile(QString());
    }
    void sendVolatile(const QString &text)
    {
        if (this->onVolatile)
            this->onVolatile(text);
    }
    void fail(const LiveEngineError &error)
    {
        if (this->onFailure)
            this->onFailure(error);
    }
};

using ScriptedEngine = ScriptedEngineOf<LiveTranscriber>;

class ScriptedCloudEngine : public ScriptedEngineOf<CloudWebSocketTranscriber>
{
public:
    explicit ScriptedCloudEngine(QString grantId = {}) : m_grantId(std::move(grantId)) {}
    bool stalledFlag() const override { return m_stalled.load(); }
    QString grantId() const override { return m_grantId; }
    void setStalled(bool stalled) { m_stalled.store(stalled); }
    void setKeyterms(const QStringList &terms) override { keyterms = terms; }
    // What the controller handed in before start().
    QStringList keyterms;

private:
    QString m_grantId;
    std::atomic<bool> m_stalled{false};
};

// Hands out prepared results in order; once they run out, a new scripted engine that starts.
class ScriptedEngineFactory final : public LiveEngineFactory
{
public:
    struct CloudCall {
        LiveTranscriptionEngine engine;
        SpeechLanguage language;
        std::optional<RealtimeGrants::Grant> grant;
    };
    struct DeviceCall {
        SpeechLanguage language;
        bool allowAssetDownload;
    };

    using Result = std::expected<std::shared_ptr<LiveTranscriber>, LiveEngineError>;
    // A cloud engine asked for without a grant first fetches one from the maker's server, as the program's own
    // factory does, and fails as that one fails; a prepared result is handed out only after a grant came.
    bool fetchesGrants = false;
    std::deque<Result> cloudResults;
    std::deque<Result> deviceResults;
    std::vector<CloudCall> cloudCalls;
    std::vector<DeviceCall> deviceCalls;
    // Every engine handed out, in order.
    std::vector<std::shared_ptr<LiveTranscriber>> made;
    // When set, on-device engines come from the system's own maker (the speech models installed here) instead.
    bool deviceEnginesFromSystem = false;

    QCoro::Task<LiveEngineResult> makeCloud(LiveTranscriptionEngine engine, SpeechLanguage language,
                                            std::optional<RealtimeGrants::Grant> grant) override;
    QCoro::Task<LiveEngineResult> makeOnDevice(SpeechLanguage language, bool allowAssetDownload) override;

private:
    // The next prepared result, else the fresh engine.
    LiveEngineResult handOut(std::deque<Result> &prepared, std::shared_ptr<LiveTranscriber> fresh);
};

// Counts what it is fed; its times are whatever the test sets.
class ScriptedSpeechDetector final : public SpeechActivityDetector
{
public:
    void feed(const AudioBuffer &buffer) override;
    void setActive(bool active) override;
    Date lastSpeech() const override;
    Date loudOnset() const override;
    Date lastLoud() const override;

    void setTimes(Date lastSpeech, Date loudOnset, Date lastLoud);
    int fedBuffers() const { return m_fed.load(); }
    bool isActive() const;

private:
    mutable QMutex m_lock;
    std::atomic<int> m_fed{0};
    bool m_active = false;
    Date m_lastSpeech = Date::distantPast();
    Date m_loudOnset = Date::distantPast();
    Date m_lastLoud = Date::distantPast();
};

// A network watch that reports what the test says.
class FakeNetworkWatch final : public NetworkWatch
{
public:
    void setPath(bool online, bool unmetered = true) { applyPath(online, unmetered); }
};

} // namespace pelko::test

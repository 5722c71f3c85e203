#pragma once
// A signed-in recording on the manual clock whose live connection the test breaks and heals: a network watch the
// test switches, a scripted speech detector, a grant fetch that can be held open, and a factory that notes the
// time of every engine it is asked for. Time moves in ticks of the recording while the microphone keeps
// delivering audio, as it would.
#include "audio/audio_capture_sink.h"
#include "audio/stop_trace.h"
#include "recording_fixture.h"

#include <QFile>

namespace pelko::test {

// Notes when each engine was asked for, then lets the scripted factory answer.
class TimedEngineFactory final : public LiveEngineFactory
{
public:
    explicit TimedEngineFactory(std::shared_ptr<ScriptedEngineFactory> scripted) : m_scripted(std::move(scripted)) {}
    std::vector<Date> cloudTimes;
    std::vector<Date> deviceTimes;

    QCoro::Task<LiveEngineResult> makeCloud(LiveTranscriptionEngine engine, SpeechLanguage language,
                                            std::optional<RealtimeGrants::Grant> grant) override
    {
        cloudTimes.push_back(Clock::shared().now());
        co_return co_await m_scripted->makeCloud(engine, language, grant);
    }
    QCoro::Task<LiveEngineResult> makeOnDevice(SpeechLanguage language, bool allowAssetDownload) override
    {
        deviceTimes.push_back(Clock::shared().now());
        co_return co_await m_scripted->makeOnDevice(language, allowAssetDownload);
    }

private:
    std::shared_ptr<ScriptedEngineFactory> m_scripted;
};

class LiveConnectionFixture : public RecordingFixture
{
public:
    static constexpr qint64 kBlock = AudioCaptureSink::kTapFrames;

    std::shared_ptr<TimedEngineFactory> timed;
    std::shared_ptr<ScriptedSpeechDetector> detector;
    std::shared_ptr<FakeNetworkWatch> network;
    // While set, a grant fetch waits for it to open.
    std::shared_ptr<TestGate> grantGate;
    int grantFetches = 0;
    // Frames handed to the microphone since the recording began.
    qint64 delivered = 0;

    void setUp()
    {
        RecordingFixture::setUp();
        timed = std::make_shared<TimedEngineFactory>(factory);
        detector = std::make_shared<ScriptedSpeechDetector>();
        network = std::make_shared<FakeNetworkWatch>();
        NetworkWatch::setShared(network);
        grantGate.reset();
        grantFetches = 0;
        delivered = 0;
        signIn();
    }
    void tearDown()
    {
        NetworkWatch::setShared(nullptr);
        RecordingFixture::tearDown();
    }

    std::unique_ptr<RecordingUnderTest> makeLiveController()
    {
        RecordingController::Services live = services();
        live.speechDetector = detector;
        live.engineFactory = timed;
        live.fetchRealtimeGrant = [this](LiveTranscriptionEngine engine) -> QCoro::Task<RealtimeGrants::Result> {
            ++grantFetches;
            if (grantGate)
                co_await grantGate->wait();
            co_return RealtimeGrants::Result{RealtimeGrants::Grant{engine, QStringLiteral("grant-token"),
                                                                QStringLiteral("G-prefetched")}};
        };
        return std::make_unique<RecordingUnderTest>(std::move(live));
    }

    // Moves time on by whole ticks (a quarter second each), one block of microphone audio per tick.
    void run(double seconds)
    {
        const int ticks = qRound(seconds / 0.25);
        for (int i = 0; i < ticks; ++i) {
            if (source && source->isRunning()) {
                source->deliver(FakeAudioInput::sine(FakeAudioInput::kCaptureFormat, kBlock, 440.0, 0.3));
                delivered += kBlock;
            }
            advance(0.25);
        }
    }
    // The network reported reachable again; its waiters resume on the event loop.
    void networkBack()
    {
        network->setPath(true);
        QCoreApplication::processEvents();
    }
    // The engine failure as the engine reports it, handled on the main thread.
    static void fail(LiveTranscriber *engine, LiveEngineError::Kind kind, const QString &description)
    {
        dynamic_cast<ScriptedCloudEngine &>(*engine).fail(LiveEngineError{kind, description});
        QCoreApplication::processEvents();
    }
    static LiveEngineError error(LiveEngineError::Kind kind, const QString &description = QStringLiteral("Timed out."))
    {
        return LiveEngineError{kind, description};
    }

    // Lines written to the stop trace since `from` lines were there, without their time and thread.
    static QStringList traceLinesSince(qsizetype from)
    {
        stopTraceFlush();
        QFile file(stopTraceFilePath());
        if (!file.open(QIODevice::ReadOnly))
            return {};
        const QStringList lines = QString::fromUtf8(file.readAll()).split(u'\n', Qt::SkipEmptyParts);
        QStringList messages;
        for (qsizetype i = from; i < lines.size(); ++i)
            messages.append(lines.at(i).section(u' ', 2));
        return messages;
    }
    static qsizetype traceLineCount()
    {
        stopTraceFlush();
        QFile file(stopTraceFilePath());
        if (!file.open(QIODevice::ReadOnly))
            return 0;
        return QString::fromUtf8(file.readAll()).split(u'\n', Qt::SkipEmptyParts).size();
    }
};

} // namespace pelko::test

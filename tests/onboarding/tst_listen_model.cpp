// The try-out's listening demo: texts and levels, the engine's time limit, stops overtaking a start, the microphone
// released on every path, and the real on-device engine hearing a spoken sentence.
#include "audio/audio_capture_sink.h"
#include "audio/on_device_live_engine.h"
#include "core/clock.h"
#include "core/settings.h"
#include "core/stored_settings.h"
#include "onboarding/listen_model.h"
#include "support/fake_audio_input.h"
#include "support/hang_limit.h"
#include "support/scripted_engine.h"
#include "support/speech_fixtures.h"
#include "support/test_registry.h"

#include <QCoroTask>
#include <QSignalSpy>
#include <QTest>

using namespace pelko;
using namespace pelko::test;
using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace tst_listen_model_detail {

// An engine made only once the gate opens.
QCoro::Task<LiveEngineResult> engineAfter(std::shared_ptr<TestGate> gate, std::shared_ptr<ScriptedEngine> engine)
{
    // The gate and the engine are passed by value, so the suspended coroutine keeps both alive
    // even after the test's own scope has ended.
    co_await gate->wait();
    co_return LiveEngineResult{std::shared_ptr<LiveTranscriber>(engine)};
}

// Never suspends, so a model's start() gets as far as starting the engine within the call itself.
QCoro::Task<LiveEngineResult> engineNow(std::shared_ptr<ScriptedEngine> engine)
{
    co_return LiveEngineResult{std::shared_ptr<LiveTranscriber>(engine)};
}

// Answers at once with an error, so the failure needs no time on the clock.
QCoro::Task<LiveEngineResult> noEngine()
{
    co_return LiveEngineResult{std::unexpected(LiveEngineError{LiveEngineError::Kind::recognizerUnavailable, {}})};
}

// Drives a coroutine and tells whether it has returned.
QCoro::Task<> markDone(QCoro::Task<> task, std::shared_ptr<bool> done)
{
    // The flag is shared with the test and set only after the task has returned, so it can be read
    // at any moment without waiting.
    co_await std::move(task);
    *done = true;
}

} // namespace tst_listen_model_detail

// The model gets its engine, its microphone and its clock from outside, so the tests decide when
// each one answers or fails. Only the last test uses the real engine and the shared clock.
class ListenModelTest : public QObject
{
    Q_OBJECT
    std::shared_ptr<ManualClock> m_clock;
    // The engine makers read this member when start() calls them, so a test that needs another
    // engine has to replace it before starting the model.
    std::shared_ptr<ScriptedEngine> m_engine;
    // Borrowed: the sink owns the input. Use it only while a model holds the sink; m_inputLife
    // tells whether the input still exists.
    FakeAudioInput *m_input = nullptr;
    std::weak_ptr<const void> m_inputLife;

    // The capture is open: its input exists and runs.
    bool capturing() const { return !m_inputLife.expired() && m_input->isRunning(); }
    // Counts the sinks asked for, so 0 proves that the model did not even try to open the
    // microphone.
    int m_sinksMade = 0;

    ListenModel::SinkMaker sinkMaker()
    {
        return [this] {
            auto input = std::make_unique<FakeAudioInput>();
            // The address and the lifetime are taken before the input moves into the sink, since
            // the local pointer is empty afterwards.
            m_input = input.get();
            m_inputLife = input->lifetime();
            ++m_sinksMade;
            return std::make_unique<AudioCaptureSink>(std::move(input));
        };
    }

    std::unique_ptr<ListenModel> modelWith(ListenModel::EngineMaker maker)
    {
        return std::make_unique<ListenModel>(std::move(maker), sinkMaker(), *m_clock);
    }

    // Waits for start() to return but does not check that it worked. failuresAfterTheEngineStarted
    // relies on this to get a model whose start was refused.
    std::unique_ptr<ListenModel> listeningModel()
    {
        auto model = modelWith([this](SpeechLanguage) { return tst_listen_model_detail::engineNow(m_engine); });
        QCoro::waitFor(model->start(SpeechLanguage::enUS));
        return model;
    }

    // Starts the task and returns without waiting. The task object is dropped here, but a QCoro
    // coroutine runs on without it, and the shared flag stays valid for as long as either side
    // needs it.
    std::shared_ptr<bool> run(QCoro::Task<> task)
    {
        auto done = std::make_shared<bool>(false);
        tst_listen_model_detail::markDone(std::move(task), done);
        return done;
    }

private Q_SLOTS:
    // The new engine starts its call counts at 0, so the tests can compare exact numbers.
    void init()
    {
        m_clock = std::make_shared<ManualClock>();
        m_engine = std::make_shared<ScriptedEngine>();
        m_input = nullptr;
        m_sinksMade = 0;
    }

    void textsAndLevels()
    {
        // Both makers may be empty because this test never calls start().
        ListenModel model({}, {}, *m_clock);
        QCOMPARE(model.levels(), QList<float>(28, 0.0f));
        QVERIFY(model.finals().isEmpty() && model.volatileText().isEmpty() && model.text().isEmpty());
        QVERIFY(!model.failed());

        model.appendFinal(u"Hi"_s);
        QCOMPARE(model.finals(), u"Hi"_s);
        model.appendFinal(u"world"_s);
        // Finals are joined by one space, with none before the first. text() adds the volatile
        // part in the same way.
        QCOMPARE(model.finals(), u"Hi world"_s);
        model.setVolatileText(u"so far"_s);
        QCOMPARE(model.text(), u"Hi world so far"_s);
        // The new final replaces the words that were still open, so the volatile text is cleared
        // with it.
        model.appendFinal(u"again"_s);
        QVERIFY(model.volatileText().isEmpty());

        QSignalSpy levels(&model, &ListenModel::levelsChanged);
        for (int i = 1; i <= 40; ++i)
            model.addLevel(float(i) / 100);
        QCOMPARE(model.levels().size(), 28);
        // 40 values go into 28 places, so the oldest 12 are pushed out. The 13th value, 0.13, is
        // now the first.
        QCOMPARE(model.levels().first(), 0.13f);
        QCOMPARE(model.levels().last(), 0.40f);
        QCOMPARE(levels.count(), 40);

        // The same value everywhere changes nothing.
        ListenModel quiet({}, {}, *m_clock);
        QSignalSpy unchanged(&quiet, &ListenModel::levelsChanged);
        quiet.addLevel(0);
        QCOMPARE(unchanged.count(), 0);
    }

    void listensAndStops()
    {
        auto model = listeningModel();
        QVERIFY(model->isListening());
        QVERIFY(capturing());
        QCOMPARE(m_engine->startCalls(), 1);
        // No microphone chosen in Settings: the system's default.
        QCOMPARE(m_input->lastDeviceUID(), std::nullopt);

        // Callbacks from the engine arrive as queued calls.
        m_engine->sendFinal(u"This is"_s);
        m_engine->sendVolatile(u"so far"_s);
        QVERIFY(model->finals().isEmpty());
        QTRY_COMPARE(model->text(), u"This is so far"_s);

        // Audio goes to the engine; levels reach the model.
        m_input->deliver(FakeAudioInput::sine(FakeAudioInput::kCaptureFormat, 4096, 440, 0.5));
        // The engine has the audio by the time deliver() returns. The level reaches the model
        // through the event loop, so the next line has to wait for it.
        QCOMPARE(m_engine->appendCalls(), 1);
        QTRY_VERIFY(model->levels().last() > 0);

        QCoro::waitFor(model->stop());
        // The engine gave no last final, so stop() moves the open words "so far" behind the finals
        // and nothing the user saw is lost.
        QCOMPARE(model->finals(), u"This is so far"_s);
        QVERIFY(model->volatileText().isEmpty());
        QVERIFY(!capturing());
        QCOMPARE(m_engine->finishCalls(), 1);

        // A second stop changes nothing.
        QCoro::waitFor(model->stop());
        QCOMPARE(m_engine->finishCalls(), 1);
        QCOMPARE(model->text(), u"This is so far"_s);
    }

    // The microphone chosen in Settings is the one the try-out listens through.
    void listensThroughTheChosenMicrophone()
    {
        Settings::standard().setString(QString::fromLatin1(kAudioInputDeviceKey), u"usb-mic-2"_s);
        auto model = listeningModel();
        // The device is read during start(), so the setting can go at once. Removing it before the
        // first check keeps a failure here from changing the device in later tests.
        Settings::standard().remove(QString::fromLatin1(kAudioInputDeviceKey));
        QVERIFY(capturing());
        QCOMPARE(m_input->lastDeviceUID(), std::optional(u"usb-mic-2"_s));
        QCoro::waitFor(model->stop());
    }

    void lastResultsOfFinishCountBeforeTheStopEnds()
    {
        auto model = listeningModel();
        m_engine->finalsOnFinish = {{u"last words"_s, std::nullopt, std::nullopt}};
        m_engine->sendVolatile(u"last words"_s);
        QTRY_COMPARE(model->volatileText(), u"last words"_s);
        QCoro::waitFor(model->stop());
        // The engine sends the same words as a final while it finishes. They appear once, so
        // stop() takes that final in before it decides whether open words are left to keep.
        QCOMPARE(model->text(), u"last words"_s);
    }

    void slowEngineFails()
    {
        auto gate = std::make_shared<TestGate>();
        auto model = modelWith([&](SpeechLanguage) { return tst_listen_model_detail::engineAfter(gate, m_engine); });
        QSignalSpy failed(model.get(), &ListenModel::failedChanged);
        auto done = run(model->start(SpeechLanguage::enUS));
        m_clock->advance(5999ms);
        QVERIFY(!*done);
        // The limit is 6 s: nothing has happened at 5999 ms, and the last millisecond ends the
        // wait. The start returns within advance(), so no event loop is needed before the check.
        m_clock->advance(1ms);
        QVERIFY(*done);
        QVERIFY(model->failed());
        QCOMPARE(failed.count(), 1);
        // The engine arriving late is dropped unused.
        gate->open();
        QCOMPARE(m_engine->startCalls(), 0);
        QCOMPARE(m_sinksMade, 0);
    }

    void engineErrorFails()
    {
        auto model = modelWith([](SpeechLanguage) { return tst_listen_model_detail::noEngine(); });
        QCoro::waitFor(model->start(SpeechLanguage::zhCN));
        QVERIFY(model->failed());
        // The sink is made only after an engine has arrived and started, so a missing engine
        // leaves the microphone alone.
        QCOMPARE(m_sinksMade, 0);
    }

    void stopOvertakesStart()
    {
        // During the wait for the engine: the engine is dropped when it arrives, nothing fails, no capture.
        {
            auto gate = std::make_shared<TestGate>();
            auto model =
                modelWith([&](SpeechLanguage) { return tst_listen_model_detail::engineAfter(gate, m_engine); });
            auto started = run(model->start(SpeechLanguage::enUS));
            // The gate is still closed here, so stop() has to return without waiting for the
            // engine. If it waited, this line would hang.
            QCoro::waitFor(model->stop());
            gate->open();
            QTRY_VERIFY(*started);
            // Being stopped by the user is not a failure, even though the start never got to
            // listen.
            QVERIFY(!model->failed());
            QCOMPARE(m_engine->startCalls(), 0);
            QCOMPARE(m_sinksMade, 0);
        }
        // While the engine starts: the engine is finished, no capture.
        {
            m_engine = std::make_shared<ScriptedEngine>();
            // Holds the engine inside its own start: the call is already counted, but it has not
            // returned. Unlike in the first case the engine is in use by now, so it has to be
            // finished.
            m_engine->startGate = std::make_shared<TestGate>();
            auto model = modelWith([this](SpeechLanguage) { return tst_listen_model_detail::engineNow(m_engine); });
            auto started = run(model->start(SpeechLanguage::enUS));
            QCOMPARE(m_engine->startCalls(), 1);
            QCoro::waitFor(model->stop());
            m_engine->startGate->open();
            QTRY_VERIFY(*started);
            QCOMPARE(m_engine->finishCalls(), 1);
            QCOMPARE(m_sinksMade, 0);
            QVERIFY(!model->failed());
        }
    }

    void failuresAfterTheEngineStarted()
    {
        // The engine's start fails.
        m_engine->startResult = std::unexpected(LiveEngineError{LiveEngineError::Kind::notAuthorized, {}});
        auto refused = listeningModel();
        QVERIFY(refused->failed());
        QCOMPARE(m_sinksMade, 0);

        // The capture cannot start (no input device): the started engine is finished, not left running.
        m_engine = std::make_shared<ScriptedEngine>();
        // This maker neither counts its sinks nor sets m_inputLife, so the checks below ask the
        // model whether it listens instead of using capturing().
        auto sinkless = [this] {
            auto input = std::make_unique<FakeAudioInput>();
            input->failNextStart(u"no device"_s);
            m_input = input.get();
            return std::make_unique<AudioCaptureSink>(std::move(input));
        };
        ListenModel noInput(
            [this](SpeechLanguage) { return tst_listen_model_detail::engineNow(m_engine); }, sinkless, *m_clock);
        QCoro::waitFor(noInput.start(SpeechLanguage::enUS));
        QVERIFY(noInput.failed());
        QVERIFY(!noInput.isListening());
        QCOMPARE(m_engine->finishCalls(), 1);
    }

    void destroyingTheModelReleasesTheMicrophone()
    {
        auto model = listeningModel();
        QVERIFY(capturing());
        model.reset();
        // The microphone is released within the destructor, without the event loop. Finishing the
        // engine takes the loop, so the next line waits for it.
        QVERIFY(m_inputLife.expired());
        QTRY_COMPARE(m_engine->finishCalls(), 1);
        // A late callback from the engine finds no model and does nothing.
        m_engine->sendFinal(u"late"_s);
        // Runs the queued callback now that the model is gone. The check is that this does no
        // harm.
        QCoreApplication::processEvents();
    }

    void realEngineHearsASentence()
    {
        const std::optional<std::vector<qint16>> sentence =
            spokenSentence(u"The quick brown fox jumps over the lazy dog."_s);
        // Missing tools make the test fail instead of being skipped, so a machine without them
        // cannot pass unnoticed.
        if (!sentence)
            QFAIL("espeak-ng and sox are needed to make the speech fixtures");
        // The real engine works in real time, so the model gets the shared clock and not the
        // manual one.
        ListenModel model([](SpeechLanguage language) { return makeOnDeviceLiveEngine(language, true); },
                          sinkMaker(), Clock::shared());
        QCoro::waitFor(model.start(SpeechLanguage::enUS));
        QVERIFY(!model.failed());
        QVERIFY(model.isListening());
        // The samples are 16 bits wide, so the byte count is twice their number.
        const QByteArray bytes(reinterpret_cast<const char *>(sentence->data()), qsizetype(sentence->size() * 2));
        m_input->deliver(bytes);
        // 16,000 samples of silence follow the sentence, so the audio does not break off right at
        // its last word.
        m_input->deliver(QByteArray(16000 * 2, '\0'));
        QCoro::waitFor(model.stop());
        // Only that some text came back is checked, not its wording.
        QVERIFY2(!model.text().isEmpty(), "nothing was recognised");
    }
};

PELKO_TEST(ListenModelTest)
#include "tst_listen_model.moc"

/*
 * Drives a recording controller through its phases, reset, capture path, level meter and derived
 * values, with a manual clock, a scripted speech detector and a fake microphone in place of the
 * real ones. A test makes a controller, puts it into a state through its setters or by delivering
 * audio to the fake source, then checks getters, signal counts and the detector. Some state
 * belongs to the process, not the controller: the shared clock, the current controller and the
 * system activity. Tests therefore go back to the idle phase before they end if they left it
 * holding that activity.
 */
#include "audio/audio_capture_sink.h"
#include "core/clock.h"
#include "model/meeting_project.h"
#include "recording/recording_controller.h"
#include "support/fake_audio_input.h"
#include "support/scripted_engine.h"
#include "support/test_registry.h"

#include <QCoreApplication>
#include <QDir>
#include <QSignalSpy>
#include <QTest>

using namespace pelko;
using namespace pelko::test;
using namespace Qt::Literals::StringLiterals;

using Phase = RecordingController::Phase;

namespace tst_recording_controller_detail {

// The controller with the setters its own operations use, so a test can put it into any state.
class ControllerUnderTest : public RecordingController
{
public:
    using RecordingController::RecordingController;
    using RecordingController::makeSink;
    using RecordingController::setCloudFallbackWarned;
    using RecordingController::setCloudOffForThisRecording;
    using RecordingController::setElapsed;
    using RecordingController::setEngineReady;
    using RecordingController::setErrorMessage;
    using RecordingController::setOnDeviceReason;
    using RecordingController::setPartOffset;
    using RecordingController::setPhase;
    using RecordingController::setProject;
    using RecordingController::setSegments;
    using RecordingController::setSink;
    using RecordingController::setTimerOffset;
    using RecordingController::setTranscriptionWarning;
    using RecordingController::setTranslationOffered;
    using RecordingController::setTranslations;
    using RecordingController::setVolatileText;
};

// Fills in only the id and the text. The optional fields stay empty and the flag is false, so a
// test that uses this depends on nothing else in a segment.
TranscriptSegment line(qint64 id, const QString &text)
{
    return TranscriptSegment{id, std::nullopt, std::nullopt, std::nullopt, text, std::nullopt, false};
}

} // namespace tst_recording_controller_detail

using tst_recording_controller_detail::ControllerUnderTest;

// Qt Test calls a function's _data() partner first, then the function once per row, with init()
// and cleanup() around each row. The members live as long as the test object, so whatever init()
// doesn't replace carries over to the next row.
class RecordingControllerTest : public QObject
{
    Q_OBJECT

    std::shared_ptr<ManualClock> m_clock;
    // Shared with the controllers made here, so a test can read what the controller did to the
    // detector, such as the number of buffers fed or whether it is active.
    std::shared_ptr<ScriptedSpeechDetector> m_speech;
    // Read through a callback, so a change in the middle of a test also reaches a controller that
    // already exists.
    bool m_visible = true;
    // The source of the sink made last.
    FakeAudioInput *m_source = nullptr;

    // The callbacks capture this test object, so a controller must not outlive it. The speech
    // detector is taken from the member at the time of the call, which means init() has to run
    // first.
    std::unique_ptr<ControllerUnderTest> makeController()
    {
        return std::make_unique<ControllerUnderTest>(RecordingController::Services{
            .makeCaptureSource =
                [this] {
                    auto source = std::make_unique<FakeAudioInput>();
                    // Ownership leaves with the return value, so the raw pointer is taken before
                    // that. It is valid only while the new owner keeps the source alive.
                    m_source = source.get();
                    return source;
                },
            .speechDetector = m_speech,
            .isAppVisible = [this] { return m_visible; },
        });
    }

    // A controller with every field a reset clears set to something else.
    void fill(ControllerUnderTest &controller, MeetingProject *project)
    {
        controller.setProject(project);
        controller.setTimerOffset(3.0);
        controller.setSegments({tst_recording_controller_detail::line(0, u"Hello."_s)});
        controller.setTranslations({{0, TranslationSegment{0, u"zh-Hans"_s, u"你好。"_s}}});
        controller.setVolatileText(u"and th"_s);
        controller.setElapsed(12.0);
        controller.setErrorMessage(u"oops"_s);
        controller.setTranscriptionWarning(u"cloud lost"_s);
        controller.setOnDeviceReason(RecordingController::OnDeviceReason::reconnecting);
        controller.setEngineReady(true);
        controller.setCloudFallbackWarned(true);
        controller.setCloudOffForThisRecording(true);
    }

private Q_SLOTS:
    void init()
    {
        // A new clock and detector for each row, so no time or fed buffers are left from the one
        // before. Time moves only when a test advances this clock.
        m_clock = std::make_shared<ManualClock>();
        Clock::setShared(m_clock);
        m_speech = std::make_shared<ScriptedSpeechDetector>();
        m_visible = true;
    }
    void cleanup() { Clock::setShared(nullptr); }

    // Being active and holding the system activity are separate: a paused recording is active
    // without holding it, and a stopping one holds it while no longer active. Only starting and
    // recording have both.
    void phasesAndTheSystemActivity_data()
    {
        QTest::addColumn<Phase>("phase");
        QTest::addColumn<bool>("active");
        QTest::addColumn<bool>("activity");
        QTest::newRow("idle") << Phase::idle << false << false;
        QTest::newRow("starting") << Phase::starting << true << true;
        QTest::newRow("recording") << Phase::recording << true << true;
        QTest::newRow("paused") << Phase::paused << true << false;
        QTest::newRow("stopping") << Phase::stopping << false << true;
        QTest::newRow("finished") << Phase::finished << false << false;
    }
    void phasesAndTheSystemActivity()
    {
        QFETCH(Phase, phase);
        QFETCH(bool, active);
        QFETCH(bool, activity);
        const auto controller = makeController();
        // The activity is process-wide, so this also shows that nothing earlier has left it held.
        QVERIFY(!RecordingController::holdsSystemActivity());
        controller->setPhase(phase);
        QCOMPARE(controller->isActive(), active);
        QCOMPARE(RecordingControllerView::current()->isActive(), active);
        QCOMPARE(RecordingController::holdsSystemActivity(), activity);
        // Releases the activity for the phases that hold it, or the check at the top would fail in
        // the next row.
        controller->setPhase(Phase::idle);
        QVERIFY(!RecordingController::holdsSystemActivity());
    }

    // Assigning the phase it already has notifies nobody but still takes an activity that is missing.
    void samePhaseAgainRestoresTheActivity()
    {
        const auto first = makeController();
        const auto second = makeController();
        first->setPhase(Phase::recording);
        second->setPhase(Phase::finished); // the activity is one for the process: this releases it
        QVERIFY(!RecordingController::holdsSystemActivity());
        // Created after the first assignment, so it counts only the repeated one. With no signal
        // sent, taking the activity again can't depend on the phase having changed.
        QSignalSpy changes(first.get(), &RecordingController::phaseChanged);
        first->setPhase(Phase::recording);
        QCOMPARE(changes.count(), 0);
        QVERIFY(RecordingController::holdsSystemActivity());
        first->setPhase(Phase::idle);
    }

    // A wake needs both a real change and a target that is active. That is why going from
    // recording to paused wakes, while recording to recording and recording to stopping do not.
    void relayLoopsWakeWhenARecordingBecomesActive_data()
    {
        QTest::addColumn<Phase>("from");
        QTest::addColumn<Phase>("to");
        QTest::addColumn<bool>("wakes");
        QTest::newRow("idle to starting") << Phase::idle << Phase::starting << true;
        QTest::newRow("starting to recording") << Phase::starting << Phase::recording << true;
        QTest::newRow("recording to paused") << Phase::recording << Phase::paused << true;
        QTest::newRow("recording again") << Phase::recording << Phase::recording << false;
        QTest::newRow("recording to stopping") << Phase::recording << Phase::stopping << false;
        QTest::newRow("stopping to finished") << Phase::stopping << Phase::finished << false;
        QTest::newRow("finished to idle") << Phase::finished << Phase::idle << false;
    }
    void relayLoopsWakeWhenARecordingBecomesActive()
    {
        QFETCH(Phase, from);
        QFETCH(Phase, to);
        QFETCH(bool, wakes);
        const auto controller = makeController();
        controller->setPhase(from);
        // Attached only after the starting phase is set, because getting there can send a wake of
        // its own, as idle to starting does.
        QSignalSpy wake(controller.get(), &RecordingController::relayLoopsWakeRequested);
        controller->setPhase(to);
        QCOMPARE(wake.count(), wakes ? 1 : 0);
        controller->setPhase(Phase::idle);
    }

    // A reset in any of the four phases between idle and finished must leave everything as it is.
    // The idle row still has work to do, since the fields are filled beforehand.
    void resetOnlyFromIdleOrFinished_data()
    {
        QTest::addColumn<Phase>("phase");
        QTest::addColumn<bool>("resets");
        QTest::newRow("starting") << Phase::starting << false;
        QTest::newRow("recording") << Phase::recording << false;
        QTest::newRow("paused") << Phase::paused << false;
        QTest::newRow("stopping") << Phase::stopping << false;
        QTest::newRow("finished") << Phase::finished << true;
        QTest::newRow("idle") << Phase::idle << true;
    }
    void resetOnlyFromIdleOrFinished()
    {
        QFETCH(Phase, phase);
        QFETCH(bool, resets);
        const auto controller = makeController();
        MeetingProject project(u"Lecture"_s, SourceKind::recording);
        fill(*controller, &project);
        controller->setPhase(phase);
        // Kept for a relative check: a refused reset leaves the number alone and an accepted one
        // raises it by exactly one.
        const quint64 generation = controller->connectionGeneration();
        // Switched on by hand so that finding it off afterwards can only be the work of the reset.
        m_speech->setActive(true);
        QSignalSpy segments(controller.get(), &RecordingController::segmentsChanged);
        QSignalSpy project_(controller.get(), &RecordingController::projectChanged);

        controller->reset();
        if (!resets) {
            QCOMPARE(controller->phase(), phase);
            QCOMPARE(controller->project(), &project);
            QCOMPARE(controller->segments().size(), 1);
            QCOMPARE(controller->connectionGeneration(), generation);
            QVERIFY(m_speech->isActive());
            QCOMPARE(segments.count(), 0);
            // A refused reset leaves the phase standing, and starting, recording and stopping hold
            // the process-wide activity, so it is let go here.
            controller->setPhase(Phase::idle);
            return;
        }
        QCOMPARE(controller->phase(), Phase::idle);
        QCOMPARE(controller->project(), nullptr);
        QCOMPARE(controller->timerOffset(), 0.0);
        QVERIFY(controller->segments().isEmpty());
        QVERIFY(controller->translations().isEmpty());
        QVERIFY(controller->volatileText().isEmpty());
        QCOMPARE(controller->elapsed(), 0.0);
        QVERIFY(!controller->errorMessage() && !controller->transcriptionWarning() && !controller->onDeviceReason());
        QVERIFY(!controller->engineReady() && !controller->cloudFallbackWarned());
        QVERIFY(!controller->cloudOffForThisRecording());
        QCOMPARE(controller->joiner(), SentenceJoiner());
        // The quiet handling starts over: the detector is off and older connection work is abandoned.
        QVERIFY(!m_speech->isActive());
        QCOMPARE(controller->connectionGeneration(), generation + 1);
        // One notification per changed property.
        QCOMPARE(segments.count(), 1);
        QCOMPARE(project_.count(), 1);
        // Everything is already cleared, so a second reset assigns equal values and the counts
        // stay at one.
        controller->reset();
        QCOMPARE(segments.count(), 1);
        QCOMPARE(project_.count(), 1);
    }

    // Each value is assigned twice. The first call changes it and notifies, the second finds it
    // equal and stays silent, so two calls give one signal.
    void equalAssignmentsDoNotNotify()
    {
        const auto controller = makeController();
        QSignalSpy elapsed(controller.get(), &RecordingController::elapsedChanged);
        QSignalSpy warning(controller.get(), &RecordingController::transcriptionWarningChanged);
        controller->setElapsed(4.0);
        controller->setElapsed(4.0);
        controller->setTranscriptionWarning(u"a"_s);
        controller->setTranscriptionWarning(u"a"_s);
        QCOMPARE(elapsed.count(), 1);
        QCOMPARE(warning.count(), 1);
    }

    // Without a sink the result is the elapsed time. With one it is the part's offset plus the
    // frames written to that part, divided by 16000.
    void recordedSecondsFollowTheCapture()
    {
        const auto controller = makeController();
        controller->setElapsed(42.0);
        QCOMPARE(controller->recordedSeconds(), 42.0);

        // Making the sink runs the capture source factory, which is what sets m_source for the
        // delivery below.
        const std::shared_ptr<AudioCaptureSink> sink = controller->makeSink();
        QVERIFY(sink->openPart(QDir::tempPath() + u"/part-2.caf"_s));
        QVERIFY(sink->startEngine());
        controller->setSink(sink);
        controller->setPartOffset(30.0);
        // Nothing has been written to the part yet, so the offset stands alone and the elapsed 42
        // seconds no longer count.
        QCOMPARE(controller->recordedSeconds(), 30.0);
        // Audio written since the last tick counts at once, whatever elapsed says.
        m_source->deliver(QByteArray(4 * 4096 * 2, '\0'));
        // The 32768 bytes are 16384 frames of 16-bit mono, which is 1.024 s at 16000 Hz, so the
        // result is 31.024.
        QCOMPARE(controller->recordedSeconds(), 30.0 + 4.0 * 4096.0 / 16000.0);
    }

    // Buffers reach the router on the capture thread; levels pass the gate there and are drawn on the main
    // thread, at most every 0.12 s with the loudest level in between, only while recording and on screen.
    void capturePath()
    {
        const auto controller = makeController();
        const std::shared_ptr<AudioCaptureSink> sink = controller->makeSink();
        controller->installCaptureCallbacks(*sink);
        QVERIFY(sink->startEngine());
        sink->setCapturing(true);
        controller->setPhase(Phase::recording);
        // While it is holding, the router keeps the buffers it gets, so the number held shows that
        // one arrived.
        controller->audioRouter().beginHolding(0.0);
        const QByteArray loud = FakeAudioInput::sine(FakeAudioInput::kCaptureFormat, 4096, 440.0, 0.5);
        m_source->deliver(loud);
        // Checked before any events are processed: the router and the detector are fed inside
        // deliver() itself, and only the level waits for the event loop.
        QCOMPARE(controller->audioRouter().snapshot().heldBuffers, 1);
        QCOMPARE(m_speech->fedBuffers(), 1);
        QCoreApplication::processEvents();
        QVERIFY(controller->levels().back() > 0.5f);
        QCOMPARE(controller->levels().size(), RecordingController::kLevelBarCount);

        // The gate closed: non-zero levels stay on the capture thread; 0 still gets through.
        controller->levelGate().setValue(false);
        // More than 0.12 s passes, so the closed gate, not the drawing interval, is what keeps the
        // next level back.
        m_clock->advance(std::chrono::milliseconds(200));
        QSignalSpy drawn(controller.get(), &RecordingController::levelsChanged);
        m_source->deliver(loud);
        QCoreApplication::processEvents();
        QCOMPARE(drawn.count(), 0);
        // Stopping sends a level of 0, which passes the closed gate and puts the meter back to
        // rest once events are processed.
        sink->stop();
        QCoreApplication::processEvents();
        QCOMPARE(drawn.count(), 1);
        QCOMPARE(controller->levels().back(), 0.0f);
        controller->setPhase(Phase::idle);
    }

    // The test holds the sink itself, so the installed callbacks stay reachable after the
    // controller is destroyed and must cope with that.
    void capturePathOutlivesTheController()
    {
        auto controller = makeController();
        const std::shared_ptr<AudioCaptureSink> sink = controller->makeSink();
        controller->installCaptureCallbacks(*sink);
        QVERIFY(sink->startEngine());
        m_source->deliver(FakeAudioInput::sine(FakeAudioInput::kCaptureFormat, 4096, 440.0, 0.5));
        controller.reset(); // a level is still on its way to the main thread
        // The callbacks are still installed but have no controller left, so this buffer is dropped
        // and the detector's count stays at one.
        m_source->deliver(FakeAudioInput::sine(FakeAudioInput::kCaptureFormat, 4096, 440.0, 0.5));
        // Runs the level queued before the controller went away, which must not touch it any more.
        QCoreApplication::processEvents();
        QCOMPARE(m_speech->fedBuffers(), 1);
    }

    void levelMeter()
    {
        const auto controller = makeController();
        QSignalSpy drawn(controller.get(), &RecordingController::levelsChanged);
        // Not recording: only a 0 is drawn.
        controller->setPhase(Phase::paused);
        controller->pushLevel(0.7f);
        QCOMPARE(drawn.count(), 0);
        controller->pushLevel(0.0f);
        QCOMPARE(drawn.count(), 1);

        // Levels 0.08 s apart: every second one is drawn, carrying the louder of the two.
        controller->setPhase(Phase::recording);
        // Moves well past the drawing interval, so the first level below is drawn at once.
        m_clock->advance(std::chrono::milliseconds(500));
        const std::vector<float> levels{0.2f, 0.9f, 0.3f, 0.1f, 0.4f};
        for (const float level : levels) {
            controller->pushLevel(level);
            m_clock->advance(std::chrono::milliseconds(80));
        }
        // At 0 ms 0.2 is drawn, at 80 ms 0.9 is held, at 160 ms it is drawn in place of 0.3, at
        // 240 ms 0.1 is held, and at 320 ms 0.4 is drawn. Those three and the earlier 0 make four.
        QCOMPARE(drawn.count(), 4);
        // The newest level is at the end of the list, so the last three entries are the three just
        // drawn.
        QCOMPARE(controller->levels().mid(RecordingController::kLevelBarCount - 3), (QList<float>{0.2f, 0.9f, 0.4f}));
        // A 0 goes out at once, with nothing held over.
        controller->pushLevel(0.5f);
        // The 0.5 comes 80 ms after the last draw and is only held. The 0 skips the interval and
        // discards it, otherwise the 0.1 below would be drawn as 0.5.
        controller->pushLevel(0.0f);
        QCOMPARE(controller->levels().back(), 0.0f);
        m_clock->advance(std::chrono::milliseconds(200));
        controller->pushLevel(0.1f);
        QCOMPARE(controller->levels().back(), 0.1f);

        // Hidden: nothing but 0.
        m_visible = false;
        // Rules out the drawing interval, so only being hidden can explain that nothing is drawn.
        m_clock->advance(std::chrono::milliseconds(200));
        const qsizetype before = drawn.count();
        controller->pushLevel(0.8f);
        QCOMPARE(drawn.count(), before);
        controller->setPhase(Phase::idle);
    }

    // Each line is trimmed before it is counted, and what counts is characters as a reader sees
    // them, not UTF-16 units.
    void transcriptCharacterCount_data()
    {
        QTest::addColumn<QStringList>("texts");
        QTest::addColumn<qint64>("count");
        QTest::newRow("none") << QStringList() << qint64(0);
        QTest::newRow("white space only") << QStringList{u"  "_s, u"\n\t"_s} << qint64(0);
        // "Hi." gives 3 and the two Chinese characters give 2, with the outer spaces and the
        // newline left out.
        QTest::newRow("trimmed") << QStringList{u" Hi. "_s, u"你好\n"_s} << qint64(5);
        // The e with its combining accent is one character and the thumb with its skin tone is
        // another, though together they take six UTF-16 units.
        QTest::newRow("grapheme clusters") << QStringList{u"e\u0301👍🏽"_s} << qint64(2);
    }
    void transcriptCharacterCount()
    {
        QFETCH(QStringList, texts);
        QFETCH(qint64, count);
        const auto controller = makeController();
        QList<TranscriptSegment> lines;
        for (const QString &text : texts)
            lines.append(tst_recording_controller_detail::line(lines.size(), text));
        controller->setSegments(lines);
        QCOMPARE(controller->transcriptCharacterCount(), count);
    }

    // Either the project's own setting or the offered flag is enough. The last step turns the
    // setting off first, so that the flag alone has to make the result true.
    void translationOn()
    {
        const auto controller = makeController();
        QVERIFY(!controller->translationOn());
        MeetingProject project(u"Lecture"_s, SourceKind::recording);
        controller->setProject(&project);
        QVERIFY(!controller->translationOn());
        project.setTranslationEnabled(true);
        QVERIFY(controller->translationOn());
        project.setTranslationEnabled(false);
        controller->setTranslationOffered(true);
        QVERIFY(controller->translationOn());
    }

    // Destroying the newest controller leaves no current one. It does not fall back to the first,
    // although that is still alive, so callers have to expect null.
    void sharedIsTheNewestController()
    {
        const auto first = makeController();
        QCOMPARE(RecordingController::shared(), first.get());
        auto second = makeController();
        QCOMPARE(RecordingController::shared(), second.get());
        second.reset();
        QCOMPARE(RecordingController::shared(), nullptr);
        QCOMPARE(RecordingControllerView::current(), nullptr);
    }
};

// Because the class with Q_OBJECT is declared in a .cpp file, the code moc generates for it is
// included below, after the full class definition it needs.
PELKO_TEST(RecordingControllerTest)
#include "tst_recording_controller.moc"

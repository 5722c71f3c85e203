// The ticker keeps the recording time and "session.json" up to date at a slower pace while the window is hidden,
// and pauses the recording by itself when audio stops reaching the disk or the capture is interrupted.
#include "audio/audio_capture_sink.h"
#include "core/bilingual_text.h"
#include "core/snackbar_center.h"
#include "recording/recording_line_files.h"
#include "recording_fixture.h"
#include "support/file_size_limit.h"
#include "support/test_registry.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>

using namespace pelko;
using namespace pelko::test;
using namespace Qt::Literals::StringLiterals;

using Phase = RecordingController::Phase;

namespace tst_recording_ticker_detail {

// The sink writes audio in whole blocks of this many frames, so the tests deliver and count in
// multiples of it.
constexpr qint64 kBlock = AudioCaptureSink::kTapFrames;

// Copies raw 16-bit samples in the machine's byte order into a vector. The capture audio here has
// one sample per frame, so the vector's length is also the frame count; an odd last byte would be
// dropped.
std::vector<short> samplesOf(const QByteArray &bytes)
{
    const auto *data = reinterpret_cast<const short *>(bytes.constData());
    return std::vector<short>(data, data + bytes.size() / 2);
}

// Audio that tells its frames apart, from `first` on.
QByteArray numberedAudio(qint64 first, qint64 frames)
{
    // The wave depends on the absolute frame number, so blocks delivered one after another equal a
    // single call that starts at 0. The full-disk test relies on this when it compares the file
    // with one long piece.
    return FakeAudioInput::generate(
        FakeAudioInput::kCaptureFormat, frames, [](qint64 frame) { return 0.3 * std::sin(double(frame) / 7.0); },
        first);
}

} // namespace tst_recording_ticker_detail

// Drives a controller through the fixture, which replaces the microphone and the clock: speak()
// delivers audio and advance() moves time on and lets the ticker run. Delivering audio alone
// therefore does not pause anything or update the time; most checks follow an advance().
class RecordingTickerTest : public QObject
{
    Q_OBJECT

    RecordingFixture m_fixture;

private Q_SLOTS:
    void init() { m_fixture.setUp(); }
    void cleanup() { m_fixture.tearDown(); }

    // Hidden, the ticker runs every second, the time moves in steps of at least 5 s and "session.json" is written
    // once more than 5 s went by; shown again, the time catches up at once.
    void aHiddenWindowIsUpdatedAtALowerPace()
    {
        using tst_recording_ticker_detail::kBlock;
        // Set before the recording starts, so that the ticker runs at the slow pace from its first
        // tick.
        m_fixture.visible = false;
        const auto controller = m_fixture.makeController();
        MeetingProject *project = m_fixture.storedProject();
        m_fixture.record(*controller, project);
        const Date started = m_fixture.clock->now();
        // Starting a recording writes the session at once, and the 5 s are counted from that
        // write.
        QCOMPARE(controller->lastSessionWrite(), started);

        QList<double> shown;
        // Records each value at the moment it is announced, so a step that is too small shows up
        // even if a later one covers it.
        connect(controller.get(), &RecordingController::elapsedChanged, this,
                [&] { shown.append(controller->elapsed()); });
        QList<double> writes;
        for (int second = 1; second <= 20; ++second) {
            m_fixture.speak(16000);
            m_fixture.advance(1.0);
            const double written = controller->lastSessionWrite().timeIntervalSince(started);
            // The time of the last write is polled once a second, and only a change counts as a
            // new write.
            if (written > 0.0 && (writes.isEmpty() || writes.last() != written))
                writes.append(written);
        }
        // At second 5 exactly 5 s have passed, which is not more than 5, so the write comes at 6.
        // The same count from there gives 12 and 18, and the next would fall at 24, after the
        // loop.
        QCOMPARE(writes, (QList<double>{6.0, 12.0, 18.0}));
        QVERIFY(shown.size() >= 3);
        double previous = 0.0;
        for (const double elapsed : shown) {
            QVERIFY2(elapsed - previous >= 5.0, qPrintable(QString::number(elapsed)));
            previous = elapsed;
        }
        // The shown time may lag behind the recorded time, but by less than one step.
        QVERIFY(controller->recordedSeconds() - controller->elapsed() < 5.0);
        QVERIFY(!controller->levelGate().value());
        // The last part's duration in "session.json" follows the audio with the same lag.
        const auto session = RecordingStore::readSession(project->id());
        // The last write was at 18 s, when 288000 frames had been delivered. Only whole blocks
        // reach the file, so the duration is rounded down to a multiple of the block.
        QCOMPARE(session->parts.last().duration, std::floor(18.0 * 16000 / kBlock) * kBlock / 16000.0);

        // The flag goes first, so that the window already counts as visible when the controller is
        // told to catch up.
        m_fixture.visible = true;
        controller->appBecameVisible();
        QCOMPARE(controller->elapsed(), controller->recordedSeconds());
        QVERIFY(controller->levelGate().value());
        // On screen, every tick shows the time.
        m_fixture.speak(kBlock);
        m_fixture.advance(1.0);
        QCOMPARE(controller->elapsed(), controller->recordedSeconds());
    }

    // A full disk: 19 failed writes are tolerated, the 20th pauses with the storage text; the parts and journal
    // lines written before stay readable, the failed audio is not counted.
    void aFullDiskPausesTheRecordingWithEverythingBeforeKept()
    {
        using namespace tst_recording_ticker_detail;
        MeetingProject *project = m_fixture.storedProject();
        // Kept outside the block below because the audio of the first part is checked at the very
        // end, long after its controller is gone.
        qint64 firstPartFrames = 0;
        {
            // An earlier session of the same recording, quit normally.
            const auto earlier = m_fixture.makeController();
            m_fixture.record(*earlier, project);
            m_fixture.speak(6 * kBlock);
            RecordingFixture::say(*earlier, u"First session."_s);
            // Closes part-1.caf and the first session, so the next controller continues the same
            // project with a second part and further line numbers.
            earlier->pauseForQuit();
            firstPartFrames = 6 * kBlock;
        }
        const auto controller = m_fixture.makeController();
        m_fixture.record(*controller, project);
        RecordingFixture::say(*controller, u"Second session."_s);
        RecordingFixture::say(*controller, u"Still writing."_s);

        // Set only after all lines were said, and in force until the test ends, so pausing and
        // quitting happen under it too. At two bytes per frame it leaves room for at most 131072
        // frames, a little over 8 s.
        const FileSizeLimit limit(256 * 1024);
        AudioCaptureSink &sink = *controller->sink();
        qint64 delivered = 0;
        // Stops at the first failed write; the cap of 200 blocks keeps the loop from running
        // forever if no write fails.
        while (sink.failedWrites() == 0 && delivered < 200 * kBlock) {
            m_fixture.source->deliver(numberedAudio(delivered, kBlock));
            delivered += kBlock;
        }
        QCOMPARE(sink.failedWrites(), 1);
        // The failed block is in "delivered" but not in framesWritten(), so "kept" is the smaller
        // number and the one that the part's duration must match.
        const qint64 kept = sink.framesWritten();
        QVERIFY(kept > 0 && kept < delivered);
        for (int i = 0; i < 18; ++i)
            m_fixture.speak(kBlock);
        QCOMPARE(sink.failedWrites(), 19);
        // The tick looks at the failure count, so it has to run once at 19 to show that this is
        // still tolerated.
        m_fixture.advance(0.25);
        QCOMPARE(controller->phase(), Phase::recording);
        QVERIFY(!controller->autoPauseReason());

        m_fixture.speak(kBlock);
        // The 20th failure alone changes nothing yet; the pause comes with this tick.
        m_fixture.advance(0.25);
        QCOMPARE(controller->phase(), Phase::paused);
        QCOMPARE(controller->autoPauseReason(),
                 std::optional(u"Paused: the recording couldn’t be saved. Free up some storage, then click Resume."_s));
        // Pausing clears the count, so a resumed recording does not start with 20 failures against
        // it.
        QCOMPARE(sink.failedWrites(), 0);
        QVERIFY(!m_fixture.source->isRunning());
        QCOMPARE(project->statusRaw(), u"paused"_s);
        // The session file is small enough to be written while the audio file is at its limit.
        QCOMPARE(RecordingStore::readSession(project->id())->status, u"paused"_s);
        QCOMPARE(project->recordingParts().last().duration, double(kept) / 16000.0);

        // Quitting with the disk still full closes the part; everything written before reads back.
        controller->pauseForQuit();
        // Both sessions share one journal, and its ids run on from 0 to 2 across the change of
        // controller.
        const QStringList lines{u"First session."_s, u"Second session."_s, u"Still writing."_s};
        const QList<TranscriptSegment> journal = readTranscriptLines(kTranscriptLinesFile, project->id());
        // Has to come before the loop, which uses the journal's index for the list of expected
        // lines.
        QCOMPARE(journal.size(), lines.size());
        for (qsizetype i = 0; i < journal.size(); ++i) {
            QCOMPARE(journal[i].id, i);
            QCOMPARE(journal[i].text, lines[i]);
        }
        QCOMPARE(project->transcript(), journal);
        // The fixture's speak() delivers this 440 Hz tone, and the first part was recorded before
        // the limit, so all six blocks must be there sample for sample.
        const QByteArray firstAudio =
            FakeAudioInput::sine(FakeAudioInput::kCaptureFormat, firstPartFrames, 440.0, 0.3);
        QCOMPARE(RecordingFixture::partSamples(*project, u"part-1.caf"_s), std::optional(samplesOf(firstAudio)));
        // The block that hit the limit may have left a piece behind it; what was counted reads back intact.
        auto second = RecordingFixture::partSamples(*project, u"part-2.caf"_s);
        QVERIFY(second && qint64(second->size()) >= kept && qint64(second->size()) < kept + kBlock);
        // Cuts off the possible piece of the failed block, leaving exactly the frames that were
        // counted.
        second->resize(size_t(kept));
        QCOMPARE(*second, samplesOf(numberedAudio(0, kept)));
        // The automatic pause had stored "paused"; quitting replaces it with "interrupted", even
        // though the recording was already paused.
        QCOMPARE(RecordingStore::readSession(project->id())->status, u"interrupted"_s);
    }

    // Audio that stops growing for more than 4 s gets the capture restarted, once per further 4 s; a restart that
    // fails pauses the recording.
    void aStalledMicrophoneIsRestartedThenPaused()
    {
        const auto controller = m_fixture.makeController();
        m_fixture.record(*controller, m_fixture.storedProject());
        FakeAudioInput *source = m_fixture.source;
        m_fixture.speak(tst_recording_ticker_detail::kBlock);
        m_fixture.advance(0.25); // the watch notes the audio written
        m_fixture.advance(4.0);
        // Exactly 4 s without new audio is not yet more than 4, so there has been only the first
        // start. The next quarter second makes it 4.25 and brings the restart.
        QCOMPARE(source->startCount(), 1);
        m_fixture.advance(0.25);
        QCOMPARE(source->startCount(), 2);
        QVERIFY(source->isRunning());
        // The wait begins anew with the restart, although no audio has come since: again nothing
        // happens at 4 s.
        m_fixture.advance(4.0);
        QCOMPARE(source->startCount(), 2);
        // Has to be set before the tick that restarts the capture. The failed attempt counts as a
        // start as well, hence 3 below.
        source->failNextStart(u"gone"_s);
        m_fixture.advance(0.25);
        QCOMPARE(source->startCount(), 3);
        QCOMPARE(controller->phase(), Phase::paused);
        QCOMPARE(controller->autoPauseReason(),
                 std::optional(u"Paused: the microphone stopped. Click Resume to turn it back on"_s));
        // While paused the watch rests.
        m_fixture.advance(10.0);
        QCOMPARE(source->startCount(), 3);
    }

    void captureEvents_data()
    {
        // The steps are words that captureEvents() turns into calls. An empty reason stands for no
        // automatic pause, be it because the recording runs or because the user paused it.
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<Phase>("phase");
        QTest::addColumn<QString>("reason");
        const QString interrupted = u"Paused: interrupted by a call or another app"_s;
        const QString ended = u"The interruption ended. Click Resume to keep recording this one"_s;
        QTest::newRow("interrupted") << QStringList{u"interrupted"_s} << Phase::paused << interrupted;
        QTest::newRow("interruption over, the system resumes")
            << QStringList{u"interrupted"_s, u"ended, resume"_s} << Phase::recording << QString();
        QTest::newRow("interruption over, staying paused")
            << QStringList{u"interrupted"_s, u"ended"_s} << Phase::paused << ended;
        // A pause by the user outlasts the interruption: the system's permission to resume does
        // not restart the capture, and no reason is shown.
        QTest::newRow("the user paused first")
            << QStringList{u"pause"_s, u"interrupted"_s, u"ended, resume"_s} << Phase::paused << QString();
        // The end of the interruption arrives after the user has already resumed, and must not
        // pause the recording or leave a message.
        QTest::newRow("the user resumed first")
            << QStringList{u"interrupted"_s, u"resume"_s, u"ended"_s} << Phase::recording << QString();
        QTest::newRow("headphones unplugged")
            << QStringList{u"input lost"_s} << Phase::paused
            << u"Paused: headphones disconnected. Click Resume to keep recording with this device’s mic"_s;
        QTest::newRow("the input went away, another records")
            << QStringList{u"input switched"_s} << Phase::recording << QString();
        QTest::newRow("the input changed and came back")
            << QStringList{u"configuration change"_s} << Phase::recording << QString();
        QTest::newRow("the input changed and did not come back")
            << QStringList{u"configuration change, restart fails"_s} << Phase::paused
            << u"Paused: the microphone stopped. Click Resume to turn it back on"_s;
    }
    void captureEvents()
    {
        QFETCH(QStringList, steps);
        QFETCH(Phase, phase);
        QFETCH(QString, reason);
        const auto controller = m_fixture.makeController();
        m_fixture.record(*controller, m_fixture.storedProject());
        AudioCaptureSink &sink = *controller->sink();
        FakeAudioInput *source = m_fixture.source;
        // The spelling has to match the rows, since a step that fits no branch does nothing.
        // "ended, resume" and "configuration change, restart fails" are told from their short
        // forms by how they end.
        for (const QString &step : std::as_const(steps)) {
            if (step == u"pause")
                controller->pause();
            else if (step == u"resume")
                controller->resume();
            else if (step == u"interrupted")
                sink.onEvent({AudioCaptureSink::CaptureEventKind::interrupted});
            else if (step == u"input lost")
                sink.onEvent({AudioCaptureSink::CaptureEventKind::inputLost});
            else if (step == u"input switched")
                sink.onEvent({AudioCaptureSink::CaptureEventKind::restarted, false,
                              AudioCaptureSink::InputSwitch{u"USB Microphone"_s, u"Built-in Audio"_s}});
            else if (step.startsWith(u"ended"))
                sink.onEvent({AudioCaptureSink::CaptureEventKind::interruptionEnded, step.endsWith(u"resume")});
            else if (step.startsWith(u"configuration change")) {
                // The failure is armed first because raising the change is what makes the capture
                // start again.
                if (step.endsWith(u"fails"))
                    source->failNextStart(u"gone"_s);
                source->raiseConfigurationChange();
            }
            // Lets everything the step has queued run before the next step, so the order of the
            // row is the order the controller sees.
            QCoreApplication::processEvents();
        }
        QCOMPARE(controller->phase(), phase);
        QCOMPARE(controller->autoPauseReason().value_or(QString()), reason);
        // The microphone must run exactly while recording, so no pause leaves it on.
        QCOMPARE(source->isRunning(), phase == Phase::recording);
        // Capture that goes on from another input says so, with both names; nothing else raises a notice here.
        const std::optional<SnackbarCenter::Item> &toast = SnackbarCenter::shared().current();
        if (steps.contains(u"input switched"_s)) {
            QVERIFY(toast);
            QCOMPARE(toast->message,
                     u"“USB Microphone” was disconnected. Recording continues with “Built-in Audio”."_s);
        } else {
            QVERIFY2(!toast, qPrintable(toast ? toast->message : QString()));
        }
        // The snackbar center is shared by all rows, and a notice left in it would fail the next
        // row that expects none.
        if (toast)
            SnackbarCenter::shared().dismiss(toast->id);
    }
};

PELKO_TEST(RecordingTickerTest)
#include "tst_recording_ticker.moc"

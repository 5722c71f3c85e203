// Pausing saves everything recorded with the status "paused" and lets a cloud engine go; resuming records on into
// the same part, or into a new part for a recording restored from disk; quitting saves the recording as
// "interrupted" with its part file closed.
#include "audio/audio_capture_sink.h"
#include "core/bilingual_text.h"
#include "recording/recording_line_files.h"
#include "recording_fixture.h"
#include "support/test_registry.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>

using namespace pelko;
using namespace pelko::test;
using namespace Qt::Literals::StringLiterals;

using Phase = RecordingController::Phase;

namespace tst_recording_pause_detail {

// Audio is delivered in multiples of this many frames. At 16000 frames a second, 8 blocks last 8 *
// kBlock / 16000 seconds, the form used for the expected durations.
constexpr qint64 kBlock = AudioCaptureSink::kTapFrames;

// Reaches the call counters of a scripted engine through its other base class. The engine must be
// non-null and also an EngineScript, because the result of the cast is dereferenced directly.
EngineScript &script(LiveTranscriber *engine)
{
    return *dynamic_cast<EngineScript *>(engine);
}

// Reads the status back from disk, independently of the project in memory. Without a readable
// session it gives an empty string, which fails the comparison in the test.
QString sessionStatus(const MeetingProject &project)
{
    const auto session = RecordingStore::readSession(project.id());
    return session ? session->status : QString();
}

} // namespace tst_recording_pause_detail

// The fixture is set up and torn down around every test. Controllers are local to the test
// functions, so they are destroyed before the fixture they were made from is torn down.
class RecordingPauseTest : public QObject
{
    Q_OBJECT

    RecordingFixture m_fixture;

private Q_SLOTS:
    void init() { m_fixture.setUp(); }
    void cleanup() { m_fixture.tearDown(); }

    // Both rows go through the same steps, but they differ in what happens to the engine: the
    // on-device one is kept across the pause, the cloud one is finished and replaced.
    void pauseSavesEverythingAndResumeRecordsOn_data()
    {
        QTest::addColumn<bool>("cloud");
        QTest::newRow("on-device engine") << false;
        QTest::newRow("cloud engine") << true;
    }
    void pauseSavesEverythingAndResumeRecordsOn()
    {
        using namespace tst_recording_pause_detail;
        QFETCH(bool, cloud);
        // Signing in has to come before the recording starts, since that is when the engine is
        // chosen.
        if (cloud)
            RecordingFixture::signIn();
        const auto controller = m_fixture.makeController();
        MeetingProject *project = m_fixture.storedProject();
        m_fixture.record(*controller, project);
        // Shared ownership keeps the engine alive after the controller lets go of it, so its
        // counters can still be read after the pause.
        const std::shared_ptr<LiveTranscriber> first = m_fixture.factory->made.back();
        m_fixture.speak(8 * kBlock);
        RecordingFixture::say(*controller, u"We start with cells."_s);
        // Without a full stop these words are held back to be joined with what follows. The pause
        // has to turn them into a line.
        RecordingFixture::say(*controller, u"and their walls"_s);

        // Attached only now, so that the phase changes of the start are not counted. The second
        // pause must change nothing, which leaves one signal.
        QSignalSpy phases(controller.get(), &RecordingController::phaseChanged);
        controller->pause();
        controller->pause();
        QCOMPARE(phases.count(), 1);
        QCOMPARE(controller->phase(), Phase::paused);
        QVERIFY(!RecordingController::holdsSystemActivity());
        QVERIFY(!m_fixture.source->isRunning());
        // The held words became a line, and the project, the store and "session.json" hold it all.
        const QStringList lines{u"We start with cells."_s, u"and their walls"_s};
        QCOMPARE(project->transcript().size(), 2);
        QCOMPARE(project->transcript().last().text, lines.last());
        QCOMPARE(project->statusRaw(), u"paused"_s);
        QCOMPARE(sessionStatus(*project), u"paused"_s);
        const RecordingPart part{u"part-1.caf"_s, 0.0, 8.0 * kBlock / 16000.0};
        QCOMPARE(project->recordingParts(), QList{part});
        QCOMPARE(RecordingStore::readSession(project->id())->parts, QList{part});
        QCOMPARE(project->durationSeconds(), part.duration);
        // The pause has saved the store by itself; the test never calls save.
        QVERIFY(!m_fixture.store->hasChanges());
        QVERIFY(controller->volatileText().isEmpty());
        if (cloud) {
            // The cloud engine is finished exactly once, and the router is left without a target.
            QCOMPARE(controller->transcriber(), nullptr);
            QCOMPARE(script(first.get()).finishCalls(), 1);
            QVERIFY(!controller->audioRouter().snapshot().hasTarget);
        } else {
            // The on-device engine is flushed to give out its last words but not finished, because
            // the same object goes on listening after the resume.
            QCOMPARE(controller->transcriber(), first.get());
            QCOMPARE(script(first.get()).flushCalls(), 1);
            QCOMPARE(script(first.get()).finishCalls(), 0);
        }

        controller->resume();
        // Lets the work that the resume queued on the event loop run before the checks.
        QCoreApplication::processEvents();
        QCOMPARE(controller->phase(), Phase::recording);
        QVERIFY(RecordingController::holdsSystemActivity());
        QCOMPARE(project->statusRaw(), u"recording"_s);
        QCOMPARE(sessionStatus(*project), u"recording"_s);
        QVERIFY(!m_fixture.store->hasChanges());
        // The same part file records on, and the engine gets the audio from where the pause left off.
        m_fixture.speak(4 * kBlock);
        // The count goes on from the pause: 8 blocks before it and 4 after it make 12 in the same
        // part.
        QCOMPARE(controller->sink()->framesWritten(), 12 * kBlock);
        QCOMPARE(project->recordingParts().size(), 1);
        QCOMPARE(m_fixture.factory->made.size(), size_t(cloud ? 2 : 1));
        LiveTranscriber *listening = controller->transcriber();
        QVERIFY(listening);
        // A new cloud engine counts time from zero, so its lines have to be shifted by the 8
        // blocks recorded before it. The kept engine has heard everything from the start and needs
        // no shift.
        QCOMPARE(controller->transcriberOffset(), cloud ? part.duration : 0.0);
        // The new engine gets just the 4 blocks since the resume, the kept one all 12.
        QCOMPARE(script(listening).appendedFrames(), cloud ? 4 * kBlock : 12 * kBlock);
    }

    // Resuming with the microphone gone leaves the recording paused, with the reason and nothing held.
    void aResumeWithoutAMicrophoneStaysPaused()
    {
        RecordingFixture::signIn();
        const auto controller = m_fixture.makeController();
        MeetingProject *project = m_fixture.storedProject();
        m_fixture.record(*controller, project);
        controller->pause();
        // Only the next start fails, so the second resume below can succeed without any other
        // change.
        m_fixture.source->failNextStart(u"device unplugged"_s);
        controller->resume();
        QCOMPARE(controller->phase(), Phase::paused);
        QCOMPARE(controller->errorMessage(),
                 std::optional(appLocalized(CatalogueKey(u"无法继续录音：%@"_s, {u"device unplugged"_s}))));
        // The comparison above would also hold if the key had no translation, since both sides
        // would show the key. This one pins the English text.
        QVERIFY(controller->errorMessage()->startsWith(u"Couldn’t continue recording"_s));
        QVERIFY(!controller->audioRouter().snapshot().holding);
        QCOMPARE(project->statusRaw(), u"paused"_s);
        controller->resume();
        QCOMPARE(controller->phase(), Phase::recording);
    }

    // A stored recording is loaded as paused without capture; resuming opens the next part after the stored ones.
    void aRestoredRecordingResumesIntoANewPart()
    {
        const QList<RecordingPart> stored{{u"part-1.caf"_s, 0.0, 12.5}};
        MeetingProject *project = m_fixture.storedProject(stored, 12.5);
        const QList<TranscriptSegment> transcript{{0, 1.0, 3.0, u"Speaker 1"_s, u"Hello."_s, std::nullopt, false}};
        project->setTranscript(transcript);
        // Saved before the controller is made, so that the later check for unsaved changes
        // concerns only what the preparation did.
        QVERIFY(m_fixture.store->save());
        const auto controller = m_fixture.makeController();

        controller->prepareResume(project, m_fixture.store.get(), nullptr);
        QCOMPARE(controller->phase(), Phase::paused);
        QVERIFY(controller->isActive());
        // Preparing loads the stored state but starts no capture: there is no sink until the
        // resume.
        QCOMPARE(controller->sink(), nullptr);
        QVERIFY(controller->hasPendingResume());
        QCOMPARE(controller->segments(), transcript);
        QCOMPARE(controller->elapsed(), 12.5);
        QCOMPARE(project->statusRaw(), u"paused"_s);
        QVERIFY(!m_fixture.store->hasChanges());
        // A second preparation while this one is active does nothing.
        MeetingProject *other = m_fixture.storedProject();
        controller->prepareResume(other, m_fixture.store.get(), nullptr);
        QCOMPARE(controller->project(), project);

        controller->resume();
        QCoreApplication::processEvents();
        QCOMPARE(controller->phase(), Phase::recording);
        QVERIFY(!controller->hasPendingResume());
        // The new part starts where the stored one ends, at 0.0 + 12.5 seconds, and has a duration
        // of 0.0 because no audio has come in yet.
        const QList<RecordingPart> parts{stored.first(), {u"part-2.caf"_s, 12.5, 0.0}};
        QCOMPARE(project->recordingParts(), parts);
        QVERIFY(QFile::exists(QDir(RecordingStore::folderPath(project->id())).filePath(u"part-2.caf"_s)));
        QCOMPARE(project->statusRaw(), u"recording"_s);
        const auto session = RecordingStore::readSession(project->id());
        QCOMPARE(session->status, u"recording"_s);
        QCOMPARE(session->parts, parts);
        // Only a recording without capture can be dropped.
        controller->pause();
        // The resume has started capture, so this call must leave the phase and the project as
        // they are.
        controller->dropPendingResume();
        QCOMPARE(controller->phase(), Phase::paused);
        QCOMPARE(controller->project(), project);
    }

    void aPreparedRecordingCanBeDropped()
    {
        MeetingProject *project = m_fixture.storedProject({{u"part-1.caf"_s, 0.0, 4.0}}, 4.0);
        const auto controller = m_fixture.makeController();
        controller->prepareResume(project, m_fixture.store.get(), nullptr);
        controller->dropPendingResume();
        QCOMPARE(controller->phase(), Phase::idle);
        QCOMPARE(controller->project(), nullptr);
        QVERIFY(controller->parts().isEmpty());
        QCOMPARE(controller->elapsed(), 0.0);
        // After the drop there is nothing to continue, so a resume must stay idle.
        controller->resume();
        QCOMPARE(controller->phase(), Phase::idle);
    }

    // Quitting keeps the recording to be continued: the part file is closed and readable, words still waiting for
    // their sentence end are kept, and both the project and "session.json" say "interrupted".
    void quittingSavesTheRecordingAsInterrupted()
    {
        using namespace tst_recording_pause_detail;
        const auto controller = m_fixture.makeController();
        MeetingProject *project = m_fixture.storedProject();
        m_fixture.record(*controller, project);
        m_fixture.speak(10 * kBlock);
        RecordingFixture::say(*controller, u"Remember the exam"_s);

        controller->pauseForQuit();
        // The sink itself is still there; only its file has been closed.
        QVERIFY(!controller->sink()->hasFile());
        QCOMPARE(project->statusRaw(), u"interrupted"_s);
        QCOMPARE(project->statusMessage(),
                 std::optional(appLocalized(u"录音已暂停（退出 App 时自动保存）。点开可以继续录音，或者结束并生成总结。"_s)));
        QVERIFY(project->statusMessage()->startsWith(u"Recording paused"_s));
        QCOMPARE(project->durationSeconds(), 10.0 * kBlock / 16000.0);
        QCOMPARE(project->transcript().size(), 1);
        // The words without a sentence end have to reach the journal as well as the project, since
        // a later start reads them from disk.
        QCOMPARE(readTranscriptLines(kTranscriptLinesFile, project->id()), project->transcript());
        QVERIFY(!m_fixture.store->hasChanges());
        const auto session = RecordingStore::readSession(project->id());
        QCOMPARE(session->status, u"interrupted"_s);
        QCOMPARE(session->parts, project->recordingParts());
        // If the part cannot be read, the empty vector makes the size comparison fail with both
        // numbers shown.
        QCOMPARE(RecordingFixture::partSamples(*project, u"part-1.caf"_s).value_or(std::vector<short>()).size(), size_t(10 * kBlock));
        // The application may take a while to end; the recording stays "interrupted" meanwhile.
        m_fixture.advance(10.0);
        QCOMPARE(project->statusRaw(), u"interrupted"_s);
        QCOMPARE(RecordingStore::readSession(project->id())->status, u"interrupted"_s);
    }

    // Covers two ways to have no recording: a controller never used, and one whose prepared
    // recording was dropped.
    void quittingWithoutARecordingDoesNothing()
    {
        const auto controller = m_fixture.makeController();
        controller->pauseForQuit();
        MeetingProject *project = m_fixture.storedProject({{u"part-1.caf"_s, 0.0, 4.0}}, 4.0);
        controller->prepareResume(project, m_fixture.store.get(), nullptr);
        controller->dropPendingResume();
        controller->pauseForQuit();
        // The project keeps the status "paused"; a quit that still reached it would have made it
        // "interrupted".
        QCOMPARE(project->statusRaw(), u"paused"_s);
        QVERIFY(!m_fixture.store->hasChanges());
    }
};

PELKO_TEST(RecordingPauseTest)
#include "tst_recording_pause.moc"

#include "core/app_language.h"
#include "model/meeting_project.h"
#include "processing/translation_center.h"
#include "processing/translation_runner.h"
#include "processing_run_bench.h"
#include "support/test_registry.h"

#include <QSignalSpy>
#include <QTest>

using namespace pelko;
using namespace Qt::StringLiterals;

namespace tst_processing_run_detail {

using test::timedSegment;

// The message shown when the summary step begins, before any of the summary has arrived.
const QString kConnecting = u"Connecting to the AI service…"_s;

// The lines join up and end at 9 seconds, a figure other tests rely on: a project given this
// transcript gets a duration of 9.0.
QList<TranscriptSegment> threeLines()
{
    return {timedSegment(0, 2, u"Welcome to the lecture."_s), timedSegment(2, 5, u"Today we talk about markets."_s),
            timedSegment(5, 9, u"Prices follow demand."_s)};
}

} // namespace tst_processing_run_detail

// One object serves all the tests, so state that must not leak between them belongs in m_bench,
// which is set up and torn down around each one. The helpers at the end build the two kinds of
// sound project: an imported file and a recording made of parts.
class ProcessingRunTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Qt Test calls init() and cleanup() around each data row too, not just around each test
    // function.
    void init() { m_bench.setUp(); }
    void cleanup() { m_bench.tearDown(); }

    // The run is started, held inside the transcriber by the script's delay, then released, which
    // lets the test look at the project in the middle of transcription as well as at its end.
    void importedAudioIsTranscribedThenSummarised()
    {
        using namespace tst_processing_run_detail;
        m_bench.signIn();
        m_bench.routeSummary();
        MeetingProject *project = importedAudio(u"talk.wav"_s, 9);
        project->setErrorMessage(u"An older failure"_s);
        // In order: the lines to return, no failure, the fractions to report as progress, and how
        // long the transcriber takes on the manual clock.
        m_bench.book->scripts[u"talk.wav"_s] = {threeLines(), std::nullopt, {0.5, 1.0}, Milliseconds(1000)};
        QSignalSpy waiting(m_bench.coordinator.get(), &ProcessingCoordinator::waitingChanged);
        test::StatusHistory history(*project);

        const auto run = m_bench.process(*project);
        // The clock may move only once the transcriber has been called; advanced sooner, the time
        // would pass before the script's delay had begun.
        QVERIFY(m_bench.waitForTranscriberCalls());
        // The old failure is cleared when the run starts, not when it succeeds: the transcriber is
        // still waiting at this point.
        QCOMPARE(project->errorMessage(), std::nullopt);
        m_bench.fixture.clock->advance(Milliseconds(1000));
        QVERIFY(m_bench.waitFor(run));

        QCOMPARE(project->statusRaw(), u"completed"_s);
        QCOMPARE(project->progress(), 1.0);
        // A status is listed once however many progress reports it had; the separate reports are
        // in shown().
        QCOMPARE(history.statuses(), (QStringList{u"transcribing"_s, u"analyzing"_s, u"completed"_s}));
        const QList<test::ShownStatus> shown = history.shown();
        QCOMPARE(shown.at(0), (test::ShownStatus{u"transcribing"_s, 0, u"Preparing to transcribe…"_s}));
        // Transcription fills the first 0.6 of the bar, so a reported 0.5 shows as 0.5 × 0.6 = 0.3
        // and 1.0 shows as 0.6.
        QCOMPARE(shown.at(1), (test::ShownStatus{u"transcribing"_s, 0.3, u"Step 1"_s}));
        QCOMPARE(shown.at(2), (test::ShownStatus{u"transcribing"_s, 0.6, u"Step 2"_s}));
        // The summary's share starts at 0.62, so the bar moves on slightly at the change of step
        // even though nothing has been summarised.
        QCOMPARE(shown.at(3), (test::ShownStatus{u"analyzing"_s, 0.62, kConnecting}));
        // No grace window for an import.
        QCOMPARE(waiting.count(), 0);
        QCOMPARE(m_bench.book->engines, QList<TranscriptionEngine>{TranscriptionEngine::onDevice});
        QCOMPARE(project->transcript().size(), 3);
        QCOMPARE(m_bench.summaryRequests().size(), 1);
        // The completed state has been saved by the run itself, with nothing left pending.
        QVERIFY(!m_bench.fixture.store->hasChanges());
    }

    // The playing time is checked before any recognition; only the limit itself is still accepted.
    void mediaDurationIsCheckedFirst_data()
    {
        QTest::addColumn<double>("seconds");
        QTest::addColumn<bool>("chinese");
        QTest::addColumn<QString>("error"); // empty: accepted
        // 6 × 3600 = 21600 seconds is accepted and 21601 is refused, which fixes the comparison at
        // the limit as inclusive.
        QTest::newRow("six hours") << 21600.0 << false << QString();
        QTest::newRow("a second more") << 21601.0 << false
                                       << u"The recording is too long. The longest supported is 6 hours."_s;
        QTest::newRow("no playing time") << 0.0 << true << u"无法读取这个文件，可能已损坏。"_s;
    }
    void mediaDurationIsCheckedFirst()
    {
        using namespace tst_processing_run_detail;
        QFETCH(double, seconds);
        QFETCH(bool, chinese);
        QFETCH(QString, error);
        // The language is switched before the run because the error is stored on the project as
        // finished text.
        if (chinese)
            AppLanguage::applyLive(AppLanguage::zhHans);
        MeetingProject *project = importedAudio(u"long.wav"_s, seconds);
        m_bench.book->scripts[u"long.wav"_s].segments = threeLines();

        QVERIFY(m_bench.waitFor(m_bench.process(*project)));
        if (error.isEmpty()) {
            QCOMPARE(m_bench.book->calls.size(), 1);
            QCOMPARE(project->transcript().size(), 3);
            // The file claims 21600 seconds, but the stored duration is 9.0, the end of the last
            // scripted line.
            QCOMPARE(project->durationSeconds(), 9.0); // the file's length is tested, not stored
            return;
        }
        // No call to the transcriber shows that the refusal came from the length check and not
        // from recognition.
        QVERIFY(m_bench.book->calls.isEmpty());
        QCOMPARE(project->statusRaw(), u"failed"_s);
        QCOMPARE(project->progress(), 0.0);
        QCOMPARE(project->errorMessage(), error);
        QVERIFY(!project->hasTranscript());
    }

    // The missing key is found after the project is marked as transcribing but before any progress
    // is reported, so the project shows just two states.
    void cloudEngineWithoutKeyFailsBeforeAnyReport()
    {
        // The cloud address points at the test server, so a request sent without a key would be
        // recorded there and fail the last check.
        Settings::standard().setString(u"transcription.baseURL"_s, m_bench.server->baseUrl().toString());
        m_bench.coordinator->setRunServices({m_bench.recordingFolderOf(), {}});
        MeetingProject *project = importedAudio(u"talk.wav"_s, 5);
        project->setTranscriptionEngineRaw(u"cloud"_s);
        test::StatusHistory history(*project);

        QVERIFY(m_bench.waitFor(m_bench.process(*project)));
        QCOMPARE(history.statuses(), (QStringList{u"transcribing"_s, u"failed"_s}));
        QCOMPARE(history.shown().size(), 2);
        QCOMPARE(project->progress(), 0.0);
        QCOMPARE(project->errorMessage(), TranscriptionError::missingAPIKey().description());
        QVERIFY(m_bench.server->requests().isEmpty());
    }

    // A failed transcription leaves the bar where it stopped instead of resetting it: 0.75 of the
    // transcription share is 0.75 × 0.6 = 0.45, both before and after the failure.
    void failureKeepsTheProgressReached()
    {
        MeetingProject *project = importedAudio(u"talk.wav"_s, 5);
        m_bench.book->scripts[u"talk.wav"_s] = {
            {}, TranscriptionFailure::of(TranscriptionError::server(u"HTTP 500"_s)), {0.75}, Milliseconds(500)};
        const auto run = m_bench.process(*project);
        QVERIFY(m_bench.waitForTranscriberCalls());
        QCOMPARE(project->progress(), 0.45);
        m_bench.fixture.clock->advance(Milliseconds(500));
        QVERIFY(m_bench.waitFor(run));

        QCOMPARE(project->statusRaw(), u"failed"_s);
        QCOMPARE(project->progress(), 0.45);
        // The progress message is removed on failure; the reason is kept in the error message
        // alone.
        QCOMPARE(project->statusMessage(), std::nullopt);
        QCOMPARE(project->errorMessage(), TranscriptionError::server(u"HTTP 500"_s).description());
        QVERIFY(!m_bench.fixture.store->hasChanges());
    }

    // The project is removed and the removal saved while the transcriber is still held, so its
    // result arrives for a project that no longer exists. The run must still end, write nothing to
    // the store and ask for no summary.
    void deletedWhileTranscribingIsLeftAlone()
    {
        using namespace tst_processing_run_detail;
        m_bench.signIn();
        m_bench.routeSummary();
        MeetingProject *project = importedAudio(u"talk.wav"_s, 5);
        m_bench.book->scripts[u"talk.wav"_s] = {threeLines(), std::nullopt, {}, Milliseconds(500)};
        const auto run = m_bench.process(*project);
        QVERIFY(m_bench.waitForTranscriberCalls());
        m_bench.fixture.store->remove(project);
        QVERIFY(m_bench.fixture.store->save());
        m_bench.fixture.clock->advance(Milliseconds(500));
        QVERIFY(m_bench.waitFor(run));

        QVERIFY(!m_bench.fixture.store->hasChanges());
        QVERIFY(m_bench.server->requests().isEmpty());
        if (project) {
            QVERIFY(!project->hasTranscript());
            QCOMPARE(project->progress(), 0.0);
        }
    }

    // Only a timed line can make a recording longer, and nothing makes it shorter.
    void durationIsOnlyRaised_data()
    {
        QTest::addColumn<double>("before");
        QTest::addColumn<QList<TranscriptSegment>>("segments");
        QTest::addColumn<double>("after");
        using test::timedSegment;
        // The latest end is in the first line, not the last, so the code has to look for the
        // maximum over the lines instead of reading the final one.
        const QList<TranscriptSegment> past{timedSegment(3000, 3605.2, u"Late"_s), timedSegment(10, 20, u"Early"_s)};
        QTest::newRow("raised to the last end") << 3600.0 << past << 3605.2;
        QTest::newRow("never lowered") << 4000.0 << past << 4000.0;
        // The second line has no end, so its start of 70 is used, which is later than the first
        // line's end of 50.
        QTest::newRow("a start without end counts")
            << 0.0 << QList<TranscriptSegment>{timedSegment(40, 50, u"a"_s), timedSegment(70, std::nullopt, u"b"_s)}
            << 70.0;
        TranscriptSegment untimed;
        untimed.text = u"No times"_s;
        QTest::newRow("untimed lines") << 12.0 << QList<TranscriptSegment>{untimed} << 12.0;
    }
    void durationIsOnlyRaised()
    {
        QFETCH(double, before);
        QFETCH(QList<TranscriptSegment>, segments);
        QFETCH(double, after);
        MeetingProject *project = importedAudio(u"talk.wav"_s, 5);
        // Set after the import, so the starting duration is the row's value and not the 5 seconds
        // the file claims.
        project->setDurationSeconds(before);
        m_bench.book->scripts[u"talk.wav"_s].segments = segments;
        QVERIFY(m_bench.waitFor(m_bench.process(*project)));
        QCOMPARE(project->durationSeconds(), after);
        // Reading through a reopened store proves that the raised duration was saved and is not
        // just held by the live object.
        const auto stored = m_bench.fixture.reopened();
        QCOMPARE(stored->fetchProjects({})->first()->durationSeconds(), after);
    }

    // Blank lines separate the pasted paragraphs and yield no lines of their own, so three
    // paragraphs get the ids 0, 1 and 2.
    void pastedTextBecomesNumberedLines()
    {
        m_bench.signIn();
        QList<qint64> idsAtSummary;
        QString searchTextAtSummary;
        MeetingProject *project = m_bench.imported(
            SourceKind::pasted, u"pasted.txt"_s,
            "Elasticity measures response.\n\nDemand falls when prices rise.\n\nSupply follows later.\n");
        // The handler runs while the summary request is being answered. It reads the database
        // through a second store, so the ids are found only if the transcript was saved before the
        // request went out.
        m_bench.routeSummary([&](const test::RecordedRequest &) {
            // What the database holds when the summary is asked for.
            const auto reopened = m_bench.fixture.reopened();
            const MeetingProject *stored = reopened->fetchProjects({})->first();
            for (const TranscriptSegment &segment : stored->transcript())
                idsAtSummary.append(segment.id);
            searchTextAtSummary = stored->searchText();
        });
        test::StatusHistory history(*project);

        QVERIFY(m_bench.waitFor(m_bench.process(*project)));
        QCOMPARE(project->statusRaw(), u"completed"_s);
        QCOMPARE(idsAtSummary, (QList<qint64>{0, 1, 2}));
        // The search text is in lower case: the pasted "Demand" is found as "demand".
        QVERIFY(searchTextAtSummary.contains(u"demand falls when prices rise."_s));
        QCOMPARE(history.shown().first(), (test::ShownStatus{u"extracting"_s, 0.05, u"Reading the document…"_s}));
        QCOMPARE(history.statuses(), (QStringList{u"extracting"_s, u"analyzing"_s, u"completed"_s}));
        // Text lines carry no times, so they leave the duration at zero.
        QCOMPARE(project->durationSeconds(), 0.0);
        QVERIFY(m_bench.book->engines.isEmpty());
    }

    // Translation starts as soon as the transcript is stored, and the summary does not wait for it.
    void translationHandOff_data()
    {
        QTest::addColumn<bool>("enabled");
        QTest::newRow("translation on") << true;
        QTest::newRow("translation off") << false;
    }
    void translationHandOff()
    {
        QFETCH(bool, enabled);
        m_bench.signIn();
        // The translator's requests are not answered while the test runs; folder filing's are refused at once.
        m_bench.server->route("POST", u"/v1/chat/completions"_s, [](const test::RecordedRequest &request) {
            // Translation and folder filing post to the same path; the model name in the body
            // tells them apart.
            if (request.json()[u"model"_s].toString() == u"pelko-translation"_s)
                return test::FakeResponse::json(200, QJsonObject{}).withDelay(std::chrono::seconds(20));
            return test::FakeResponse::json(400, QJsonObject{});
        });
        TranslationCenter center(TranslationCenter::Services{false, nullptr});
        m_bench.coordinator->setTranslationCenter(&center);
        MeetingProject *project =
            m_bench.imported(SourceKind::pasted, u"pasted.txt"_s, "Demand falls when prices rise.\nSupply follows.\n");
        project->setTranslationEnabled(enabled);
        project->setTranslationLanguageRaw(u"zh-Hans"_s);
        bool translatingAtSummary = false;
        m_bench.routeSummary([&](const test::RecordedRequest &) {
            // Sampled during the summary request, because by the end of the run it could no longer
            // be told whether translation had started before the summary.
            translatingAtSummary = m_bench.coordinator->existingTranslationRunner(project->id()) != nullptr;
        });

        QVERIFY(m_bench.waitFor(m_bench.process(*project)));
        QCOMPARE(project->statusRaw(), u"completed"_s);
        QCOMPARE(translatingAtSummary, enabled);
        // The translation reply is still outstanding, so the runners are dropped while the local
        // `center` they were started with still exists.
        m_bench.coordinator->resetTranslationRunners();
    }

    // The coordinator goes (the program ends) while a document is read on the pool: the read's end touches nothing
    // of it.
    void aReadEndingAfterTheCoordinatorIsGoneTouchesNothing()
    {
        MeetingProject *project = m_bench.imported(SourceKind::text, u"notes.txt"_s, "One line.\n\nAnother line.\n");
        const auto run = m_bench.process(*project, false, {});
        // Destroyed between the start of the run and its end; the run must still finish when the
        // wait below lets the read's result come in.
        m_bench.coordinator.reset();
        QVERIFY(m_bench.waitFor(run));
        // Put back so that the bench has a coordinator again when cleanup() runs.
        m_bench.coordinator = std::make_unique<ProcessingCoordinator>();
    }

    // The reader is not stopped by a cancel: what it read is kept, then the run ends cancelled.
    void documentReadBeforeACancelIsStored()
    {
        MeetingProject *project = m_bench.imported(SourceKind::text, u"notes.txt"_s, "One line.\n\nAnother line.\n");
        CancelToken cancel;
        // Cancelled before the run even starts, so the outcome does not depend on how fast the
        // file is read.
        cancel.cancel();
        QVERIFY(m_bench.waitFor(m_bench.process(*project, false, cancel)));

        const auto reopened = m_bench.fixture.reopened();
        const MeetingProject *stored = reopened->fetchProjects({})->first();
        QCOMPARE(stored->transcript().size(), 2);
        QVERIFY(stored->searchText().contains(u"another line."_s));
        // A cancelled run goes back to "imported" with an empty bar, not to "failed", although its
        // transcript is kept. No request reaches the server, so the summary was never begun.
        QCOMPARE(stored->statusRaw(), u"imported"_s);
        QCOMPARE(stored->progress(), 0.0);
        QCOMPARE(stored->statusMessage(), u"Cancelled"_s);
        QVERIFY(m_bench.server->requests().isEmpty());
    }

    // What a project without a usable transcript source ends with, and that nothing was shown before.
    void nothingToReadFails_data()
    {
        QTest::addColumn<bool>("storedName");
        QTest::addColumn<bool>("emptyFile");
        QTest::addColumn<bool>("emptyTranscript");
        QTest::addColumn<QString>("error");
        QTest::addColumn<double>("progress");
        const QString unreadable = u"The file’s content can’t be read."_s;
        const QString empty = u"No readable text was found in the file."_s;
        // The progress tells how far the run got: 0.3 is the value set beforehand, so the run
        // failed before the reading step, while 0.05 means that reading had begun.
        QTest::newRow("no stored file") << false << false << false << unreadable << 0.3;
        QTest::newRow("stored file gone") << true << false << false << unreadable << 0.05;
        QTest::newRow("empty file") << true << true << false << empty << 0.05;
        // There is no stored file either, yet the error is the one for empty text: a transcript
        // that is present but has no lines is judged before the file is looked for.
        QTest::newRow("transcript without lines") << false << false << true << empty << 0.3;
    }
    void nothingToReadFails()
    {
        QFETCH(bool, storedName);
        QFETCH(bool, emptyFile);
        QFETCH(bool, emptyTranscript);
        if (emptyFile)
            QVERIFY(test::RunBench::writeSource(u"notes.txt"_s, {}));
        QFETCH(QString, error);
        QFETCH(double, progress);
        MeetingProject *project = m_bench.imported(SourceKind::text, u"notes.txt"_s);
        if (!storedName)
            project->setStoredFileName(std::nullopt);
        if (emptyTranscript)
            project->setTranscript({});
        project->setProgress(0.3);
        QVERIFY(m_bench.waitFor(m_bench.process(*project)));
        QCOMPARE(project->statusRaw(), u"failed"_s);
        QCOMPARE(project->errorMessage(), error);
        QCOMPARE(project->progress(), progress);
    }

    // Each part is transcribed from its own zero and then moved by the part's start. The second
    // part starts at 600, so its line at 1.0 to 2.5 becomes 601.0 to 602.5, and its id continues
    // the numbering of the first part.
    void recordingRebuiltFromItsParts()
    {
        using namespace tst_processing_run_detail;
        m_bench.signIn();
        m_bench.routeSummary();
        MeetingProject *project = recording({{u"part-1.caf"_s, 0, 600}, {u"part-2.caf"_s, 600, 300}});
        project->setDurationSeconds(900);
        project->setTranscriptionEngineRaw(u"cloud"_s); // parts are always heard on the device
        m_bench.book->scripts[u"part-1.caf"_s].segments = {timedSegment(1.0, 2.5, u"First"_s)};
        m_bench.book->scripts[u"part-2.caf"_s].segments = {timedSegment(1.0, 2.5, u"Second"_s)};
        test::StatusHistory history(*project);

        QVERIFY(m_bench.waitFor(m_bench.process(*project)));
        QCOMPARE(project->statusRaw(), u"completed"_s);
        QCOMPARE(history.shown().first(),
                 (test::ShownStatus{u"transcribing"_s, 0, u"Transcribing from the recording's audio…"_s}));
        QCOMPARE(m_bench.book->engines, QList<TranscriptionEngine>{TranscriptionEngine::onDevice});
        const QList<TranscriptSegment> transcript = project->transcript();
        QCOMPARE(transcript.size(), 2);
        QCOMPARE(transcript.at(1), (TranscriptSegment{.id = 1, .start = 601.0, .end = 602.5, .text = u"Second"_s}));
        // The last line ends at 602.5, which is less than 900, so the duration stays.
        QCOMPARE(project->durationSeconds(), 900.0);
    }

    void recordingThatCannotBeRebuilt_data()
    {
        QTest::addColumn<QList<RecordingPart>>("parts");
        QTest::addColumn<QString>("error");
        QTest::addColumn<double>("progress");
        // The first part covers 0 to 600 but the next starts at 1200. That gap is what marks a
        // part as missing, since the files of both listed parts are on disk. The refusal leaves
        // the progress at 0.3, whereas a recording with no parts ends at 0.
        QTest::newRow("parts from another device")
            << QList<RecordingPart>{{u"part-1.caf"_s, 0, 600}, {u"part-2.caf"_s, 1200, 300}}
            << u"Part of this recording was made on another device. This device only has its own parts, so it "
               u"can't re-transcribe here. The full transcript will sync from the device that finished it."_s
            << 0.3;
        QTest::newRow("no parts") << QList<RecordingPart>{} << u"No speech was recognised."_s << 0.0;
    }
    void recordingThatCannotBeRebuilt()
    {
        QFETCH(QList<RecordingPart>, parts);
        QFETCH(QString, error);
        QFETCH(double, progress);
        MeetingProject *project = recording(parts);
        project->setProgress(0.3);
        QVERIFY(m_bench.waitFor(m_bench.process(*project)));
        QCOMPARE(project->statusRaw(), u"failed"_s);
        QCOMPARE(project->errorMessage(), error);
        QCOMPARE(project->progress(), progress);
        QVERIFY(m_bench.book->calls.isEmpty());
    }

private:
    // The WAV only claims the given length, so a six-hour file costs nothing to make. QVERIFY
    // returns without a value on failure, which a function returning a pointer can't do, hence the
    // lambda; a failure is recorded but the caller carries on.
    MeetingProject *importedAudio(const QString &name, double seconds)
    {
        MeetingProject *project = m_bench.imported(SourceKind::audio, name);
        [&] { QVERIFY(test::RunBench::writeClaimedWav(FileStore::storedFilePath(name), seconds)); }();
        return project;
    }
    // A recording that reached processing without a transcript, each part a second of silence on disk.
    MeetingProject *recording(const QList<RecordingPart> &parts)
    {
        MeetingProject *project = m_bench.fixture.addProject(u"Lecture"_s, SourceKind::recording);
        project->setStatusRaw(u"analyzing"_s);
        project->setRecordingParts(parts);
        // The folder comes from the same lookup the bench offers as a run service, keyed by
        // project id, so the parts lie where the run will look for them.
        const QString folder = m_bench.recordingFolderOf()(project->id());
        [&] { QVERIFY(QDir().mkpath(folder)); }();
        // A part may say it lasts 600 seconds while its file holds one; the tests use the stated
        // start and length to place it.
        for (const RecordingPart &part : parts)
            [&] { QVERIFY(test::writeCafPart(folder + u'/' + part.fileName, std::vector<qint16>(16000, 0))); }();
        [&] { QVERIFY(m_bench.fixture.store->save()); }();
        return project;
    }

    test::RunBench m_bench;
};

// The class is declared in a .cpp file, so the moc output has to be included here for its Q_OBJECT
// code to be compiled.
PELKO_TEST(ProcessingRunTest)
#include "tst_processing_run.moc"

/*
 * Runs the coordinator's summary step against a local fake server, with keys held in memory and a
 * clock that the tests move by hand. After a recording the step polls through a ten-second window,
 * then shows a connecting state and sends its request; without a recording it skips the window.
 * TestRun starts the step, keeps its result or passes its error to the coordinator, and the tests
 * compare the project's status, progress and messages at each stage. The window passes only
 * through the clock, while replies from the server need the real event loop.
 */
#include "ai/openai_compatible_client.h"
#include "core/bilingual_text.h"
#include "platform/api_base_url.h"
#include "platform/in_memory_key_storage.h"
#include "platform/keychain_store.h"
#include "processing/processing_coordinator.h"
#include "processing/processing_run.h"
#include "processing_fixture.h"
#include "support/fake_server.h"
#include "support/gateway_replies.h"
#include "support/hang_limit.h"
#include "support/test_registry.h"

#include <QJsonObject>
#include <QSignalSpy>
#include <QTest>

using namespace pelko;
using namespace Qt::StringLiterals;

namespace tst_summary_step_detail {

// The token in here must turn up again in the Authorization header of each summary request.
const QByteArray kSession = R"({"user":{"id":"U1"},"session_token":"tok-1"})";

// Until the pipeline's run lands, this is the run: the summary step, then its error ending.
struct TestRun {
    ProcessingRun run;
    bool finished = false;
    // Stays empty after an error and also when the step ends without a result, as it does for a
    // project that was binned or deleted.
    std::optional<MeetingSummary> summary;
    std::shared_ptr<OpenAICompatibleClient> client;

    TestRun(MeetingProject &project, LibraryStore &context, bool afterRecording)
        : run(project, context, afterRecording)
    {
    }

    // The coroutine begins at once and runs to its first suspension before the caller goes on. It
    // reaches the members through this object and the coordinator by reference, so both must live
    // until finished is true.
    QCoro::Task<> start(ProcessingCoordinator &coordinator)
    {
        ProcessingCoordinator::SummaryStepOutcome outcome = co_await coordinator.runSummaryStep(run);
        if (!outcome.value) {
            // The error ending is written to the project here. An outcome that holds no result
            // falls through both branches and changes nothing.
            coordinator.handleRunError(outcome.value.error(), run);
        } else if (*outcome.value) {
            summary = (*outcome.value)->summary;
            client = (*outcome.value)->client;
        }
        // Set last, so a test that sees it can rely on the error ending being in place already.
        finished = true;
    }
};

// A gateway reply whose text is a small summary.
test::FakeResponse summaryReply()
{
    // The two numbers are the reported token use; the first is read back through the client's
    // total input.
    return test::chatReply(u"{\"overview\":\"We planned the release.\",\"cardSummary\":\"Release plan\"}"_s, 1200, 300);
}

// Segments follow each other every five seconds and last four, so number 2 runs from 10 to 14. A
// count of 0 gives an empty transcript.
QList<TranscriptSegment> lines(int count)
{
    QList<TranscriptSegment> segments;
    for (int i = 0; i < count; ++i)
        segments.append(TranscriptSegment{.id = i, .start = i * 5.0, .end = i * 5.0 + 4, .text = u"Line %1."_s.arg(i)});
    return segments;
}

} // namespace tst_summary_step_detail

// Every test makes its own coordinator and project. The key storage, its cache and the server
// address belong to the whole process, so init() and cleanup() have to replace and restore them
// each time.
class SummaryStepTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init()
    {
        m_fixture.setUp();
        m_keys = std::make_shared<InMemoryKeyStorage>();
        // The cache is cleared along with the change of storage, otherwise a session from an
        // earlier test could make the signed-out tests find an account.
        KeychainStore::setStorage(m_keys);
        KeychainStore::clearCacheForTesting();
        m_server = std::make_unique<test::FakeServer>();
        QVERIFY(m_server->start());
        // The address is known only once the server has started, and it must be in the environment
        // before a run makes its client.
        qputenv(kAPIBaseURLVariable, m_server->baseUrl().toString().toUtf8());
    }
    void cleanup()
    {
        qunsetenv(kAPIBaseURLVariable);
        m_server.reset();
        KeychainStore::setStorage(nullptr);
        KeychainStore::clearCacheForTesting();
        m_fixture.tearDown();
    }

    void graceWindowThenSignedOut()
    {
        using namespace tst_summary_step_detail;
        ProcessingCoordinator coordinator;
        MeetingProject *project = recording(lines(3));
        TestRun testRun(*project, *m_fixture.store, true);
        // The task is not awaited. It has already run up to the first wait of the window when the
        // next line checks the state.
        testRun.start(coordinator);

        QCOMPARE(coordinator.waiting(), QSet<QUuid>{project->id()});
        expectStatus(*project, u"analyzing"_s, 0.6, u"Preparing summary…"_s);
        QVERIFY(!project->hasChanges()); // saved
        // 19 polls in, the window still holds.
        m_fixture.clock->advance(Milliseconds(9500));
        QCOMPARE(coordinator.waiting(), QSet<QUuid>{project->id()});
        QVERIFY(!testRun.finished);

        // The twentieth poll, at 20 times 500 ms, ends the window. Nobody is signed in, so the run
        // fails without any network wait and is finished when advance() returns.
        m_fixture.clock->advance(Milliseconds(500));
        QVERIFY(testRun.finished);
        QVERIFY(coordinator.waiting().isEmpty());
        // Signed out: the connecting state was shown and saved, then the run fails with the sign-in text; progress
        // stays where the connecting state put it.
        expectStatus(*project, u"failed"_s, 0.62, std::nullopt);
        QCOMPARE(project->errorMessage(),
                 u"Sign in to your Pelko account to use AI features (account menu → Sign In)."_s);
        QVERIFY(m_server->requests().isEmpty());
    }

    void summaryAfterTheWindow()
    {
        using namespace tst_summary_step_detail;
        signIn();
        m_server->route("POST", u"/v1/summaries/jobs"_s, summaryReply());
        ProcessingCoordinator coordinator;
        MeetingProject *project = recording(lines(3));
        TestRun first(*project, *m_fixture.store, true);
        first.start(coordinator);
        // Moves through the whole window in one go. The event loop hasn't run since, so the
        // connecting state is still what the project shows on the next lines.
        m_fixture.clock->advance(Milliseconds(10000));

        QVERIFY(coordinator.waiting().isEmpty());
        expectStatus(*project, u"analyzing"_s, 0.62, u"Connecting to the AI service…"_s);
        QVERIFY(!project->hasChanges());
        // From here on the reply travels over a real local connection, which the test clock can't
        // speed up.
        QVERIFY(QTest::qWaitFor([&] { return first.finished; }, pelko::test::kHangLimitMs));
        QVERIFY(first.summary);
        QCOMPARE(first.summary->overview, u"We planned the release."_s);
        QCOMPARE(first.client->modelName(), u"pelko-summary"_s);
        QCOMPARE(first.client->totalUsage().input, 1200);
        // The service's reports moved the bar on, and the step wrote nothing final itself.
        QCOMPARE(project->statusRaw(), u"analyzing"_s);
        QVERIFY(project->progress() > 0.62 && project->progress() < 1.0);

        // A second run of the same project sends the same identifier.
        TestRun second(*project, *m_fixture.store, false);
        second.start(coordinator);
        QVERIFY(QTest::qWaitFor([&] { return second.finished; }, pelko::test::kHangLimitMs));
        const QList<test::RecordedRequest> sent = m_server->requests();
        QCOMPARE(sent.size(), 2);
        // The identifier is the project's own id in upper case without braces, which makes it the
        // same for every run of the project.
        const QString expectedID = project->id().toString(QUuid::WithoutBraces).toUpper();
        for (const test::RecordedRequest &request : sent) {
            QCOMPARE(request.json()[u"recording_id"_s].toString(), expectedID);
            QCOMPARE(request.header("Authorization"), QByteArray("Bearer tok-1"));
        }
    }

    void cancelledWhileSummarising_data()
    {
        QTest::addColumn<bool>("olderSummary");
        QTest::addColumn<QString>("status");
        // The ending of a cancelled run depends on whether there is a summary to fall back on:
        // without one the project returns to imported, with one to completed.
        QTest::newRow("first summary") << false << u"imported"_s;
        QTest::newRow("re-run") << true << u"completed"_s;
    }
    void cancelledWhileSummarising()
    {
        using namespace tst_summary_step_detail;
        QFETCH(bool, olderSummary);
        QFETCH(QString, status);
        signIn();
        // The reply is held back far longer than the test needs, so the cancellation always meets
        // an open request.
        m_server->route("POST", u"/v1/summaries/jobs"_s,
                        summaryReply().withDelay(std::chrono::seconds(20)));
        ProcessingCoordinator coordinator;
        MeetingProject *project = recording(lines(3));
        if (olderSummary)
            project->setSummaryData(QByteArray("{}"));
        TestRun testRun(*project, *m_fixture.store, false);
        testRun.start(coordinator);
        QVERIFY(m_server->waitForRequests(1));
        // Lets reports that are already queued reach the project, so that the bar has moved past
        // the connecting state before the cancellation.
        QCoreApplication::processEvents();
        QVERIFY(project->progress() > 0.62); // the service is at work
        testRun.run.cancel.cancel();
        QVERIFY(QTest::qWaitFor([&] { return testRun.finished; }, pelko::test::kHangLimitMs));

        // Cancelling resets the bar to zero and shows a status message, but it is no error, so the
        // error message stays empty.
        expectStatus(*project, status, 0.0, u"Cancelled"_s);
        QCOMPARE(project->errorMessage(), std::nullopt);
        // The older summary must neither be lost nor appear from nowhere.
        QCOMPARE(project->summaryData().has_value(), olderSummary);
        QVERIFY(!project->hasChanges());
    }

    void gatewayTimeOutFailsTheRun()
    {
        using namespace tst_summary_step_detail;
        signIn();
        m_server->route("POST", u"/v1/summaries/jobs"_s,
                        test::FakeResponse::json(504, QJsonObject{{u"error"_s, QJsonObject{{u"code"_s,
                                                                                          u"provider_timeout"_s}}}}));
        ProcessingCoordinator coordinator;
        MeetingProject *project = recording(lines(3));
        TestRun testRun(*project, *m_fixture.store, false);
        testRun.start(coordinator);
        QVERIFY(QTest::qWaitFor([&] { return testRun.finished; }, pelko::test::kHangLimitMs));

        QCOMPARE(project->statusRaw(), u"failed"_s);
        QCOMPARE(project->errorMessage(), u"AI is temporarily unavailable. Try again later."_s);
        QCOMPARE(project->statusMessage(), std::nullopt);
        // The bar stays where the service's first report put it.
        QVERIFY(qFuzzyCompare(project->progress(), 0.62 + 0.38 * 0.2));
        // A timeout reported by the gateway is final for the run; the request isn't sent a second
        // time.
        QCOMPARE(m_server->requests().size(), 1);
    }

    void leftDuringTheWindow_data()
    {
        QTest::addColumn<bool>("binned"); // else deleted for good
        QTest::newRow("moved to the bin") << true;
        QTest::newRow("deleted") << false;
    }
    void leftDuringTheWindow()
    {
        using namespace tst_summary_step_detail;
        QFETCH(bool, binned);
        // Signed in on purpose: a run that failed to notice the missing project would get as far
        // as sending a request, which the last check would catch.
        signIn();
        ProcessingCoordinator coordinator;
        MeetingProject *project = recording(lines(3));
        const QPointer<MeetingProject> guard(project);
        TestRun testRun(*project, *m_fixture.store, true);
        testRun.start(coordinator);
        m_fixture.clock->advance(Milliseconds(3000));
        if (binned) {
            project->setDeletedAt(m_fixture.clock->now());
        } else {
            // Removal and save together make the deletion final. The project is not touched after
            // this point, which is why its state is compared only in the binned case.
            m_fixture.store->remove(project);
            QVERIFY(m_fixture.store->save());
        }
        // The next poll notices.
        m_fixture.clock->advance(Milliseconds(500));

        QVERIFY(testRun.finished);
        // The run ends without a result and without an error, so nothing is reported for a project
        // the user has put away.
        QVERIFY(!testRun.summary);
        QVERIFY(coordinator.waiting().isEmpty());
        if (binned) {
            expectStatus(*project, u"imported"_s, 0.0, std::nullopt);
            QCOMPARE(project->errorMessage(), std::nullopt);
        }
        QVERIFY(!m_fixture.store->hasChanges());
        // Goes well past the end of the window to show that no poll is left over that might still
        // start the request.
        m_fixture.clock->advance(Milliseconds(20000));
        QVERIFY(m_server->requests().isEmpty());
    }

    void cancelledDuringTheWindow()
    {
        using namespace tst_summary_step_detail;
        ProcessingCoordinator coordinator;
        MeetingProject *project = recording(lines(3));
        project->setSummaryData(QByteArray("{}"));
        TestRun testRun(*project, *m_fixture.store, true);
        testRun.start(coordinator);
        m_fixture.clock->advance(Milliseconds(2000));
        // The clock stands still from here on, so the cancellation itself has to end the wait; the
        // next poll would never come.
        testRun.run.cancel.cancel();
        QVERIFY(QTest::qWaitFor([&] { return testRun.finished; }, pelko::test::kHangLimitMs));

        QVERIFY(testRun.finished);
        QVERIFY(coordinator.waiting().isEmpty());
        // It already had a summary, so it shows that one again.
        expectStatus(*project, u"completed"_s, 0.0, u"Cancelled"_s);
    }

    void emptyTranscriptFailsAfterTheWindow()
    {
        using namespace tst_summary_step_detail;
        // With an account present, the failure below can only come from the empty transcript and
        // not from a missing sign-in.
        signIn();
        ProcessingCoordinator coordinator;
        MeetingProject *project = recording({});
        TestRun testRun(*project, *m_fixture.store, true);
        testRun.start(coordinator);
        m_fixture.clock->advance(Milliseconds(9500));
        // Even an empty transcript isn't judged before the window is over.
        QCOMPARE(project->statusRaw(), u"analyzing"_s);
        m_fixture.clock->advance(Milliseconds(500));

        QVERIFY(testRun.finished);
        // Progress stays at 0.6 and not 0.62, since the run fails before it reaches the connecting
        // state.
        expectStatus(*project, u"failed"_s, 0.6, std::nullopt);
        QCOMPARE(project->errorMessage(), u"No readable text was found in the file."_s);
        QVERIFY(m_server->requests().isEmpty());
    }

    void failedSavesNeverStopTheRun()
    {
        using namespace tst_summary_step_detail;
        ProcessingCoordinator coordinator;
        MeetingProject *project = recording(lines(3));
        // Locked only now, because recording() saves the project and checks that this worked.
        m_fixture.lock();
        TestRun testRun(*project, *m_fixture.store, true);
        testRun.start(coordinator);
        QCOMPARE(project->statusMessage(), u"Preparing summary…"_s);
        m_fixture.clock->advance(Milliseconds(10000));

        // Every save failed, yet the run went through the window and the connecting state to its (signed-out)
        // ending, and the next save that succeeds writes that ending.
        QVERIFY(testRun.finished);
        QCOMPARE(project->statusRaw(), u"failed"_s);
        // The ending exists only in memory at this point and is still marked as unsaved.
        QVERIFY(project->hasChanges());
        m_fixture.unlock();
        QVERIFY(m_fixture.store->save());
        // Reads the status through a reopened store, so it checks what was written and not the
        // object in memory.
        QCOMPARE(m_fixture.reopened()->project(project->id())->statusRaw(), u"failed"_s);
    }

    void withoutRecordingNothingWaits()
    {
        using namespace tst_summary_step_detail;
        ProcessingCoordinator coordinator;
        // Connected before the start, since the step could emit the signal while start() is still
        // running.
        QSignalSpy waiting(&coordinator, &ProcessingCoordinator::waitingChanged);
        MeetingProject *project = recording(lines(2));
        TestRun testRun(*project, *m_fixture.store, false);
        testRun.start(coordinator);
        // With no window and no account there is nothing to wait for, so the run is over when
        // start() returns.
        QVERIFY(testRun.finished);
        QCOMPARE(waiting.count(), 0);
        QCOMPARE(project->statusRaw(), u"failed"_s);
        QCOMPARE(project->progress(), 0.62);
    }

    void goneBeforeTheStep()
    {
        using namespace tst_summary_step_detail;
        ProcessingCoordinator coordinator;
        MeetingProject *project = recording(lines(2));
        TestRun testRun(*project, *m_fixture.store, true);
        // Removed but not saved, and before the step has begun. The step must then neither wait
        // nor write, so the status set by recording() is still there at the end.
        m_fixture.store->remove(project);
        testRun.start(coordinator);
        QVERIFY(testRun.finished);
        QVERIFY(coordinator.waiting().isEmpty());
        QCOMPARE(project->statusRaw(), u"recording"_s);
    }

private:
    // Saves the project before returning it, so a test that later finds no unsaved changes knows
    // that the step itself saved.
    MeetingProject *recording(const QList<TranscriptSegment> &segments)
    {
        MeetingProject *project = m_fixture.addProject(u"Weekly sync"_s, SourceKind::recording);
        project->setStatusRaw(u"recording"_s);
        project->setTranscript(segments);
        // QVERIFY returns without a value when it fails, which this function can't do as it
        // returns a pointer, so the check sits in a lambda. A failure is recorded, but the project
        // is still returned.
        [&] { QVERIFY(m_fixture.store->save()); }();
        return project;
    }
    // Must come before the run starts its request. A failed check leaves only this helper, and the
    // calling test goes on.
    void signIn()
    {
        QVERIFY(KeychainStore::save(QString::fromLatin1(tst_summary_step_detail::kSession),
                                    KeychainStore::Key::accountSession));
    }
    void expectStatus(const MeetingProject &project, const QString &status, double progress,
                      const std::optional<QString> &message)
    {
        QCOMPARE(project.statusRaw(), status);
        // qFuzzyCompare is of no use when one side is 0, and several endings expect exactly that.
        // Adding 1 to both sides makes 0.0 comparable.
        QVERIFY2(qFuzzyCompare(1 + project.progress(), 1 + progress), qPrintable(QString::number(project.progress())));
        QCOMPARE(project.statusMessage(), message);
    }

    test::ProcessingFixture m_fixture;
    std::shared_ptr<InMemoryKeyStorage> m_keys;
    std::unique_ptr<test::FakeServer> m_server;
};

PELKO_TEST(SummaryStepTest)
#include "tst_summary_step.moc"

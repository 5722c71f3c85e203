/*
 * Passes cancellations and failures to the coordinator's handleRunError and checks what is left on
 * the project, both in memory and after the library is reopened. The run remembers the project's
 * id, so its waiting entry can be closed and the stored project looked up even when the object is
 * gone. Tests that check the waiting list open the entry first, through the subclass that exposes
 * beginWaiting.
 */
#include "core/bilingual_text.h"
#include "processing/processing_coordinator.h"
#include "processing/processing_run.h"
#include "processing_fixture.h"
#include "support/test_registry.h"

#include <QTest>

using namespace pelko;
using namespace Qt::StringLiterals;

// A coordinator whose grace window the test opens.
class WaitingCoordinator : public ProcessingCoordinator
{
public:
    using ProcessingCoordinator::beginWaiting;
};

class ProcessingRunErrorTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init() { m_fixture.setUp(); }
    void cleanup() { m_fixture.tearDown(); }

    void endings_data()
    {
        QTest::addColumn<bool>("cancelled");
        QTest::addColumn<bool>("hasTranscript");
        QTest::addColumn<bool>("hasSummary");
        QTest::addColumn<QString>("status");
        QTest::addColumn<double>("progress");
        QTest::addColumn<QString>("message");      // "-": none
        QTest::addColumn<QString>("errorMessage"); // "-": none
        // Without a summary a cancelled run goes back to "imported" with its progress at 0,
        // whether or not a transcript is there.
        QTest::newRow("cancelled while transcribing")
            << true << false << false << u"imported"_s << 0.0 << u"Cancelled"_s << u"-"_s;
        QTest::newRow("cancelled with a transcript only")
            << true << true << false << u"imported"_s << 0.0 << u"Cancelled"_s << u"-"_s;
        // An existing summary makes the cancelled project "completed" again, although the progress
        // is still reset to 0.
        QTest::newRow("cancelled re-run keeps the older summary")
            << true << true << true << u"completed"_s << 0.0 << u"Cancelled"_s << u"-"_s;
        // A failure keeps the 0.42 set in endings(), moves its text to the error message and
        // clears the status message.
        QTest::newRow("failed keeps its progress")
            << false << true << false << u"failed"_s << 0.42 << u"-"_s << u"AI is temporarily unavailable."_s;
    }
    void endings()
    {
        QFETCH(bool, cancelled);
        QFETCH(bool, hasTranscript);
        QFETCH(bool, hasSummary);
        QFETCH(QString, status);
        QFETCH(double, progress);
        QFETCH(QString, message);
        QFETCH(QString, errorMessage);
        // Turns the "-" of the data rows into no value, so that a missing message is told apart
        // from an empty one.
        const auto optionalText = [](const QString &text) {
            return text == u"-"_s ? std::nullopt : std::optional<QString>(text);
        };

        WaitingCoordinator coordinator;
        MeetingProject *project = m_fixture.addProject();
        if (hasTranscript)
            project->setTranscriptData(QByteArray("[]"));
        if (hasSummary)
            project->setSummaryData(QByteArray("{}"));
        // No row expects "analyzing" or "working", so a status or message the handler forgets to
        // change fails the comparison.
        project->setStatusRaw(u"analyzing"_s);
        project->setProgress(0.42);
        project->setStatusMessage(u"working"_s);
        // Saved here so that the later check for unsaved changes concerns only what the handler
        // did.
        QVERIFY(m_fixture.store->save());
        const QByteArray summaryBefore = project->summaryData().value_or(QByteArray());
        // Time moves on so that updatedAt can equal the current time only if the handler stamps
        // it.
        m_fixture.clock->advance(Milliseconds(3000));

        ProcessingRun run(*project, *m_fixture.store, true);
        // Opened first, since an entry that never existed would make the empty check below
        // meaningless.
        coordinator.beginWaiting(run.id);
        coordinator.handleRunError(cancelled ? ProcessingRunError::cancellation()
                                             : ProcessingRunError::failure(u"AI is temporarily unavailable."_s),
                                   run);

        QVERIFY(coordinator.waiting().isEmpty());
        // The handler has to save by itself; the reopened library then shows that the values
        // reached storage.
        QVERIFY(!project->hasChanges());
        const auto stored = m_fixture.reopened();
        MeetingProject *saved = stored->project(run.id);
        QCOMPARE(saved->statusRaw(), status);
        QCOMPARE(saved->progress(), progress);
        QCOMPARE(saved->statusMessage(), optionalText(message));
        QCOMPARE(saved->errorMessage(), optionalText(errorMessage));
        QCOMPARE(saved->updatedAt(), m_fixture.clock->now());
        QCOMPARE(saved->summaryData().value_or(QByteArray()), summaryBefore);
    }

    void cancelledTextFollowsTheLanguage()
    {
        // The language is switched before the error is handled, as the text is stored on the
        // project in the language then in force.
        AppLanguage::applyLive(AppLanguage::zhHans);
        ProcessingCoordinator coordinator;
        MeetingProject *project = m_fixture.addProject();
        coordinator.handleRunError(ProcessingRunError::cancellation(), ProcessingRun(*project, *m_fixture.store, false));
        QCOMPARE(project->statusMessage(), u"已取消"_s);
    }

    void projectThatIsGoneIsLeftAlone()
    {
        WaitingCoordinator coordinator;
        MeetingProject *project = m_fixture.addProject();
        // Built while the project still exists, because the run takes its reference and id from
        // it.
        const ProcessingRun run(*project, *m_fixture.store, true);
        coordinator.beginWaiting(run.id);
        m_fixture.store->remove(project);
        QVERIFY(m_fixture.store->save());
        // A deferred deletion waits for the event loop, which does not run here. Delivering it by
        // hand destroys the project, and the run's pointer becomes null.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!run.project);

        // The waiting entry must still be closed by its id, while the library stays untouched and
        // the project does not come back.
        coordinator.handleRunError(ProcessingRunError::failure(u"boom"_s), run);
        QVERIFY(coordinator.waiting().isEmpty());
        QVERIFY(!m_fixture.store->hasChanges());
        QCOMPARE(m_fixture.reopened()->project(run.id), nullptr);
    }

    void failedSaveIsIgnored()
    {
        ProcessingCoordinator coordinator;
        MeetingProject *project = m_fixture.addProject();
        // Makes the handler's save fail; the ending must still be set on the project.
        m_fixture.lock();
        coordinator.handleRunError(ProcessingRunError::failure(u"boom"_s), ProcessingRun(*project, *m_fixture.store, false));
        // Kept in memory, and written by the next save that succeeds.
        QCOMPARE(project->statusRaw(), u"failed"_s);
        QVERIFY(project->hasChanges());
        m_fixture.unlock();
        QVERIFY(m_fixture.store->save());
        QCOMPARE(m_fixture.reopened()->project(project->id())->errorMessage(), u"boom"_s);
    }

private:
    test::ProcessingFixture m_fixture;
};

PELKO_TEST(ProcessingRunErrorTest)
#include "tst_processing_run_error.moc"

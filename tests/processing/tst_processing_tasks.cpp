// One processing task per project: starting twice, cancelling, what the end of a task leaves behind (the set
// bookkeeping, the started-here mark) and the final sync of a finished run; the started-here marks themselves.
#include "core/settings.h"
#include "core/stored_json.h"
#include "processing/processing_coordinator.h"
#include "processing_fixture.h"
#include "support/test_registry.h"
#include "sync/sync_engine.h"

#include <QSignalSpy>
#include <QTest>

using namespace pelko;
using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace tst_processing_tasks_detail {

// The pipeline as these tests script it: it works for a minute, then leaves the project in `endStatus`. A
// cancelled run notices a second later and ends "imported", as the cancelled ending does. Runs may outlive the test
// function, so they share the script's state.
struct ScriptedRunState {
    int calls = 0;
    QList<bool> afterRecording;
    QString endStatus = u"completed"_s;
};

struct ScriptedRun : std::shared_ptr<ScriptedRunState> {
    ScriptedRun() : std::shared_ptr<ScriptedRunState>(std::make_shared<ScriptedRunState>()) {}

    ProcessingCoordinator::TaskRun run() const
    {
        return [state = *this](MeetingProject &project, LibraryStore &context, bool after,
                               CancelToken cancel) -> QCoro::Task<> {
            ++state->calls;
            state->afterRecording.append(after);
            const QString endStatus = state->endStatus;
            QPointer<MeetingProject> guard(&project);
            QPointer<LibraryStore> store(&context);
            const bool worked = co_await Clock::shared().sleep(1min, cancel);
            if (!worked)
                co_await Clock::shared().sleep(1s);
            if (!guard || !store)
                co_return;
            guard->setStatusRaw(worked ? endStatus : u"imported"_s);
            (void)store->save();
        };
    }
};

} // namespace tst_processing_tasks_detail

class ProcessingTasksTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init()
    {
        m_fixture.setUp();
        m_syncRuns = 0;
        // A sync run that takes longer than anyone waits for it.
        SyncEngine::shared().setRunner([this]() -> QCoro::Task<> {
            ++m_syncRuns;
            co_await Clock::shared().sleep(30s);
        });
    }
    void cleanup()
    {
        m_fixture.clock->advance(1h); // lets every task and sync run end
        SyncEngine::shared().setRunner({});
        m_fixture.tearDown();
    }

    void oneTaskPerProject()
    {
        tst_processing_tasks_detail::ScriptedRun script;
        ProcessingCoordinator coordinator;
        coordinator.setTaskRun(script.run());
        MeetingProject *project = m_fixture.addProject();

        coordinator.start(*project, *m_fixture.store, true);
        coordinator.start(*project, *m_fixture.store, false);
        QCOMPARE(script->calls, 1);
        QCOMPARE(script->afterRecording, QList<bool>{true});
        QCOMPARE(coordinator.tasks(), QSet<QUuid>{project->id()});
        QVERIFY(coordinator.isProcessing(*project));
        QCOMPARE(Settings::standard().stringListValue(QLatin1String(ProcessingCoordinator::kStartedHereKey)),
                 std::optional(QStringList{uuidText(project->id())}));

        // Cancelled, the task stays registered until it has ended, and a start meanwhile does nothing.
        coordinator.cancel(*project);
        QVERIFY(coordinator.isProcessing(*project));
        coordinator.start(*project, *m_fixture.store, false);
        QCOMPARE(script->calls, 1);
        m_fixture.clock->advance(1s);
        QVERIFY(!coordinator.isProcessing(*project));
        QCOMPARE(project->statusRaw(), u"imported"_s);
        QVERIFY(!ProcessingCoordinator::wasStartedHere(project->id()));
        QCOMPARE(m_syncRuns, 0);

        // Cancelling a project without a task changes nothing; a new start runs again.
        coordinator.cancel(*project);
        coordinator.start(*project, *m_fixture.store, false);
        QCOMPARE(script->calls, 2);
    }

    void endOfTask_data()
    {
        QTest::addColumn<QString>("endStatus");
        QTest::addColumn<bool>("markKept");
        QTest::addColumn<int>("syncRuns");
        QTest::newRow("completed") << u"completed"_s << false << 1;
        QTest::newRow("failed") << u"failed"_s << false << 1;
        QTest::newRow("imported") << u"imported"_s << false << 0;
        QTest::newRow("still analyzing") << u"analyzing"_s << true << 0;
    }
    void endOfTask()
    {
        QFETCH(QString, endStatus);
        QFETCH(bool, markKept);
        QFETCH(int, syncRuns);
        tst_processing_tasks_detail::ScriptedRun script;
        script->endStatus = endStatus;
        ProcessingCoordinator coordinator;
        coordinator.setTaskRun(script.run());
        MeetingProject *project = m_fixture.addProject();
        coordinator.start(*project, *m_fixture.store, false);
        coordinator.markFetching(project->id());
        QSignalSpy tasksChanged(&coordinator, &ProcessingCoordinator::tasksChanged);

        m_fixture.clock->advance(1min);
        QCOMPARE(project->statusRaw(), endStatus);
        QVERIFY(coordinator.tasks().isEmpty());
        QVERIFY(coordinator.fetching().isEmpty());
        QCOMPARE(tasksChanged.count(), 1);
        QCOMPARE(ProcessingCoordinator::wasStartedHere(project->id()), markKept);
        QCOMPARE(m_syncRuns, syncRuns);
        // While the final sync is awaited the project is no longer busy, and a new start begins a new task.
        QVERIFY(!coordinator.isProcessing(*project));
        coordinator.start(*project, *m_fixture.store, false);
        QCOMPARE(script->calls, 2);
    }

    void projectDeletedDuringRun()
    {
        tst_processing_tasks_detail::ScriptedRun script;
        ProcessingCoordinator coordinator;
        coordinator.setTaskRun(script.run());
        MeetingProject *project = m_fixture.addProject();
        const QUuid id = project->id();
        coordinator.start(*project, *m_fixture.store, false);
        m_fixture.store->remove(project);
        QVERIFY(m_fixture.store->save());

        m_fixture.clock->advance(1min);
        QVERIFY(coordinator.tasks().isEmpty());
        QCOMPARE(m_syncRuns, 0);
        QVERIFY(ProcessingCoordinator::wasStartedHere(id)); // nothing was read from the gone project
    }

    void startedHereMarks()
    {
        const QString key = QLatin1String(ProcessingCoordinator::kStartedHereKey);
        const QUuid a(u"00000000-0000-0000-0000-00000000000A"_s);
        const QUuid b(u"00000000-0000-0000-0000-00000000000B"_s);
        const QUuid c(u"00000000-0000-0000-0000-00000000000C"_s);
        QVERIFY(!ProcessingCoordinator::wasStartedHere(a)); // no value at all

        Settings::standard().setString(key, u"not a list"_s);
        QVERIFY(!ProcessingCoordinator::wasStartedHere(a));
        for (const QUuid &id : {c, a, b, a})
            ProcessingCoordinator::setStartedHere(id, true);
        ProcessingCoordinator::setStartedHere(QUuid(u"00000000-0000-0000-0000-0000000000FF"_s), false);
        QCOMPARE(Settings::standard().stringListValue(key),
                 std::optional(QStringList{uuidText(a), uuidText(b), uuidText(c)}));
        QVERIFY(ProcessingCoordinator::wasStartedHere(b));

        ProcessingCoordinator::setStartedHere(b, false);
        QCOMPARE(Settings::standard().stringListValue(key), std::optional(QStringList{uuidText(a), uuidText(c)}));
        QVERIFY(!ProcessingCoordinator::wasStartedHere(b));
    }

private:
    test::ProcessingFixture m_fixture;
    int m_syncRuns = 0;
};

PELKO_TEST(ProcessingTasksTest)
#include "tst_processing_tasks.moc"

// When the sync engine runs: the debounce of reported changes, one more run for changes during a run, the
// windowless timer, what an account change forgets, the back-off gate and the manual request, the missing sign-in
// token, the wait for a run, and which saves of the library count as the user's.
#include "support/test_registry.h"
#include "sync_engine_fixture.h"

#include <QCoreApplication>
#include <QSignalSpy>
#include <QTest>
#include <QThread>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

class SyncEngineTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init() { f.setUp(); }
    void cleanup() { f.tearDown(); }

    void aBurstOfChangesStartsOneRunAfterTheLast()
    {
        using namespace pelko;
        f.installRunner();
        for (int i = 0; i < 10; ++i) {
            f.engine->noteChanges({u"recording/A"_s}, f.clock->now(), true, false);
            f.clock->advance(1s);
        }
        QCOMPARE(f.runs, 0);
        f.clock->advance(999ms);
        QCOMPARE(f.runs, 0);
        f.clock->advance(1ms);
        QCOMPARE(f.runs, 1);
        f.clock->advance(10s);
        QCOMPARE(f.runs, 1);

        // An urgent change runs sooner; a change time never moves backwards.
        const Date later = f.clock->now().addingTimeInterval(60);
        f.engine->noteChanges({u"reviewset/B"_s}, later, false, false);
        f.engine->noteChanges({u"reviewset/B"_s}, f.clock->now(), true, true);
        QCOMPARE(f.engine->changeTime(u"reviewset/B"_s), std::optional(later));
        f.clock->advance(300ms);
        QCOMPARE(f.runs, 2);
    }

    void changesDuringARunGiveExactlyOneMoreRun()
    {
        using namespace pelko;
        f.installRunner();
        f.runTime = 5s;
        f.engine->markDirtyNow();
        QCOMPARE(f.runs, 1);
        QVERIFY(f.engine->isSyncing());
        // The windowless timer during a run leaves everything as it is, even the pending mark.
        f.engine->setLocalDirty(false);
        f.engine->markDirtyNow();
        QVERIFY(!f.engine->isPending());
        QVERIFY(!f.engine->isLocalDirty());

        for (int i = 0; i < 3; ++i)
            f.engine->noteChanges({u"recording/A"_s}, f.clock->now(), true, false);
        QVERIFY(f.engine->isPending());
        f.clock->advance(5s);
        QCOMPARE(f.runs, 2);
        QVERIFY(!f.engine->isPending());
        f.clock->advance(5s);
        QVERIFY(!f.engine->isSyncing());
        f.clock->advance(60s);
        QCOMPARE(f.runs, 2);
    }

    void theWindowlessTimerAsksForAFullScanAfterASave()
    {
        using namespace pelko;
        f.installRunner();
        f.engine->markDirtyNow(); // the first tick always scans everything
        QVERIFY(f.engine->needsFullScan());
        QVERIFY(!f.engine->savedWhileWindowless());
        f.engine->setNeedsFullScan(false);
        f.engine->markDirtyNow();
        QVERIFY(!f.engine->needsFullScan());
        f.store->insert(std::make_unique<MeetingProject>(u"Talk"_s, SourceKind(SourceKindCase::recording)));
        QVERIFY(f.store->save());
        QVERIFY(f.engine->savedWhileWindowless());
        f.engine->markDirtyNow();
        QVERIFY(f.engine->needsFullScan());
        QCOMPARE(f.runs, 3);
    }

    void anAccountChangeForgetsWhatBelongsToTheOldAccount()
    {
        using namespace pelko;
        const auto noteSome = [this] {
            f.engine->noteChanges({u"recording/A"_s}, f.clock->now(), false, false);
            f.engine->setFailStreak(3);
            f.engine->setLastError(u"old"_s);
            f.engine->setNeedsFullScan(false);
            f.engine->setFullySyncedUser(u"a"_s);
        };
        noteSome();
        f.engine->accountChanged(u"a"_s); // the first call after launch
        QVERIFY(f.engine->changeTime(u"recording/A"_s));
        QCOMPARE(f.engine->failStreak(), 3);
        QVERIFY(f.engine->needsFullScan());
        QVERIFY(!f.engine->fullySyncedUser());

        noteSome();
        f.store->insert(std::make_unique<MeetingProject>(u"Talk"_s, SourceKind(SourceKindCase::recording)));
        QVERIFY(f.store->save());
        f.engine->noteContextSave(LibrarySave{f.store.get(), {{RecordIdentity::Kind::project, QUuid::createUuid()}}, {}},
                                  *f.store, false);
        QCOMPARE(f.engine->dirtyModels().size(), 1);
        f.engine->accountChanged(u"a"_s); // the same account
        QVERIFY(f.engine->changeTime(u"recording/A"_s));
        QCOMPARE(f.engine->failStreak(), 3);
        QVERIFY(f.engine->dirtyModels().isEmpty());
        QVERIFY(f.engine->needsFullScan());
        QVERIFY(!f.engine->fullySyncedUser());

        noteSome();
        f.engine->setRetryAfter(f.clock->now().addingTimeInterval(60));
        f.engine->noteSummarizedOnServer(QUuid::createUuid());
        f.engine->accountChanged(u"b"_s); // another account
        QVERIFY(f.engine->changeTimes().isEmpty());
        QCOMPARE(f.engine->failStreak(), 0);
        QCOMPARE(f.engine->retryAfter(), Date::distantPast());
        QVERIFY(!f.engine->lastError());
        QVERIFY(f.engine->summarizedOnServer().isEmpty());

        noteSome();
        f.engine->accountChanged(std::nullopt); // signed out
        QVERIFY(f.engine->changeTimes().isEmpty());
        QVERIFY(!f.engine->lastError());
    }

    void theBackOffHoldsAutomaticRunsButNotTheUser()
    {
        using namespace pelko;
        f.installRunner();
        f.engine->setRetryAfter(f.clock->now().addingTimeInterval(60));
        f.engine->scheduleSoon();
        f.clock->advance(2s);
        QCOMPARE(f.runs, 0);
        QVERIFY(f.engine->isLocalDirty());

        QSignalSpy manualAt(f.engine.get(), &SyncEngine::manualAtChanged);
        QVERIFY(f.engine->canStartManualSync());
        f.engine->manualSync();
        QCOMPARE(f.runs, 1);
        QCOMPARE(manualAt.size(), 1);
        f.clock->advance(5s);
        QVERIFY(!f.engine->canStartManualSync());
        f.engine->manualSync();
        QCOMPARE(f.runs, 1);
        QCOMPARE(manualAt.size(), 1);
        f.clock->advance(5s);
        QCOMPARE(manualAt.size(), 2); // told again, the value unchanged
        QVERIFY(f.engine->canStartManualSync());
    }

    void withoutATokenTheAccountIsCheckedOncePerMinute()
    {
        using namespace pelko;
        pelko::KeychainStore::remove(pelko::KeychainStore::Key::accountSession);
        QVERIFY(f.account->isSignedIn());
        test::AccountCheckCounter checks;
        QCoro::Task<> first = f.engine->syncNow(*f.account, *f.store);
        f.clock->advance(30s);
        QCoro::Task<> second = f.engine->syncNow(*f.account, *f.store);
        QCoreApplication::processEvents();
        QCOMPARE(checks.count, 1);
        QCOMPARE(f.engine->lastError(), std::optional(u"Sync paused: checking your sign-in."_s));
        QCOMPARE(f.runs, 0);
        f.clock->advance(31s);
        QCoro::Task<> third = f.engine->syncNow(*f.account, *f.store);
        QCoreApplication::processEvents();
        QCOMPARE(checks.count, 2);
    }

    void waitingForARun()
    {
        using namespace pelko;
        // No runner: nothing to wait for.
        QCoro::Task<> alone = f.engine->syncNowAndWait(5s);
        QVERIFY(alone.isReady());

        // During a run the wait lasts until the run and its one re-run end.
        f.installRunner();
        f.runTime = 1s;
        f.engine->markDirtyNow();
        QCoro::Task<> waiting = f.engine->syncNowAndWait(5s);
        f.clock->advance(1s);
        QVERIFY(!waiting.isReady());
        f.clock->advance(1s);
        QCOMPARE(f.runs, 2);
        f.clock->advance(100ms);
        QVERIFY(waiting.isReady());

        // A run longer than the timeout: the wait gives up.
        f.runTime = 60s;
        QCoro::Task<> givingUp = f.engine->syncNowAndWait(5s);
        f.clock->advance(5s);
        QVERIFY(givingUp.isReady());
        QVERIFY(f.engine->isSyncing());
        f.clock->advance(60s);
    }

    void onlyTheUsersSavesOfTheShownLibraryCount()
    {
        using namespace pelko;
        auto *project = f.store->insert(std::make_unique<MeetingProject>(u"Talk"_s, SourceKind(SourceKindCase::recording)));
        const RecordIdentity identity{RecordIdentity::Kind::project, project->id()};
        QMetaObject::Connection watch =
            QObject::connect(f.store.get(), &LibraryStore::didSave, f.engine.get(),
                             [this](const LibrarySave &save) { f.engine->noteContextSave(save, *f.store, false); });

        // Before server items land, what the user left unsaved is saved as theirs.
        f.engine->beginRemoteChanges(*f.store);
        QVERIFY(f.engine->dirtyModels().contains(identity));
        const Date userSave = f.clock->now();
        QCOMPARE(f.engine->modelTimes().value(identity), userSave);
        // The engine's own save of server items.
        f.clock->advance(10s);
        project->setTitle(u"from the server"_s);
        f.engine->saveRemoteChanges(*f.store);
        QVERIFY(!f.store->hasChanges());
        QCOMPARE(f.engine->lastLocalSave(), std::optional(userSave));
        QCOMPARE(f.engine->modelTimes().value(identity), userSave);

        // Another library's save is not this one's.
        auto other = std::move(*LibraryStore::openInMemory());
        auto *category = other->insert(std::make_unique<CourseCategory>(u"Course"_s, 0));
        QVERIFY(other->save());
        f.engine->noteContextSave(LibrarySave{other.get(), {{RecordIdentity::Kind::category, category->id()}}, {}},
                                  *f.store, false);
        QCOMPARE(f.engine->dirtyModels().size(), 1);

        // The user's edit, saved: the record with its save time, and the change travels with the next run.
        f.engine->setLocalDirty(false);
        project->setTitle(u"mine"_s);
        QVERIFY(f.store->save());
        QCOMPARE(f.engine->modelTimes().value(identity), f.clock->now());
        QCOMPARE(f.engine->lastLocalSave(), std::optional(f.clock->now()));
        QVERIFY(f.engine->isLocalDirty());

        // A save on another thread reaches the engine on its own thread.
        const RecordIdentity elsewhere{RecordIdentity::Kind::project, QUuid::createUuid()};
        QThread *worker = QThread::create([this, elsewhere] {
            f.engine->noteContextSave(LibrarySave{f.store.get(), {elsewhere}, {}}, *f.store, false);
        });
        worker->start();
        QVERIFY(worker->wait());
        delete worker;
        QVERIFY(!f.engine->dirtyModels().contains(elsewhere));
        QTRY_VERIFY(f.engine->dirtyModels().contains(elsewhere));
        QObject::disconnect(watch);
    }

private:
    pelko::test::SyncEngineFixture f;
};

PELKO_TEST(SyncEngineTest)

#include "tst_sync_engine.moc"

// Whole runs against the stateful sync service: the start of a run (stores of another user, the state's kinds
// version), the index with the summarized recordings fetched first, the change feed page by page with its
// progress and cursor, the recordings put aside by earlier runs, the fall-backs of the optional steps, and the
// decision to push or to end.
#include "events/events_state.h"
#include "library/file_store.h"
#include "library/library_maintenance.h"
#include "live/relay/handoff_pending.h"
#include "model/meeting_project.h"
#include "model/stable_hash.h"
#include "support/log_capture.h"
#include "support/test_registry.h"
#include "sync/audio_hold.h"
#include "sync/content_hashes.h"
#include "sync/synced_summary.h"
#include "sync_pull_fixture.h"

#include <QCoreApplication>
#include <QCoroTask>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QMutexLocker>
#include <QPointer>
#include <QSet>
#include <QSignalSpy>
#include <QTest>
#include <algorithm>

using namespace pelko;
using namespace Qt::StringLiterals;
using Route = test::FakeSyncService::Route;

class SyncPullTest : public QObject
{
    Q_OBJECT
    test::SyncPullFixture f;

    void saveState(qint64 since, qint64 kindsVersion)
    {
        SyncStateFile state;
        state.since = since;
        state.kindsVersion = kindsVersion;
        SyncStateFile::save(state, f.userID);
    }
    // A current state with `count` recordings put aside that the server does not know.
    void saveDeferred(int count)
    {
        SyncStateFile state;
        state.kindsVersion = 6;
        state.since = 1;
        for (int at = 0; at < count; ++at)
            state.deferred.insert(f.upper(QUuid::createUuid()));
        SyncStateFile::save(state, f.userID);
    }
    static QString changesPath() { return u"/v1/sync/changes"_s; }
    qint64 firstSince() const
    {
        const QList<test::RecordedRequest> asked = f.server->requests("GET", changesPath());
        return asked.isEmpty() ? -1 : asked.first().query.queryItemValue(u"since"_s).toLongLong();
    }
    // Widgets are a kind this version does not know: pages of them cost nothing to apply.
    void storeWidgets(int count)
    {
        for (int at = 0; at < count; ++at)
            f.service->store(u"widget"_s, QString::number(at), QJsonObject());
    }

private Q_SLOTS:
    void init() { QVERIFY(f.setUpRuns()); }
    void cleanup() { f.tearDownRuns(); }

    void theStateDecidesBetweenAFullAndAnIncrementalPull_data()
    {
        QTest::addColumn<bool>("stateFile");
        QTest::addColumn<qint64>("since");
        QTest::addColumn<qint64>("kindsVersion");
        QTest::addColumn<bool>("full");
        QTest::newRow("kinds version 5") << true << qint64(1200) << qint64(5) << true;
        QTest::newRow("no state file") << false << qint64(0) << qint64(0) << true;
        QTest::newRow("cursor at 0") << true << qint64(0) << qint64(6) << true;
        QTest::newRow("current state") << true << qint64(1200) << qint64(6) << false;
    }
    void theStateDecidesBetweenAFullAndAnIncrementalPull()
    {
        QFETCH(bool, stateFile);
        QFETCH(qint64, since);
        QFETCH(qint64, kindsVersion);
        QFETCH(bool, full);
        if (stateFile)
            saveState(since, kindsVersion);
        f.sync();
        QCOMPARE(f.requestCount("GET", u"/v1/sync/index"_s), full ? 1 : 0);
        QCOMPARE(firstSince(), full ? 0 : since);
        QCOMPARE(f.savedState().kindsVersion, 6);
        QCOMPARE(f.engine->lastError(), std::nullopt);
        QVERIFY(f.engine->lastSyncedAt().has_value());
    }

    void summarizedRecordingsComeFirstNewestFirstInBatchesOf40_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<QList<int>>("batches");
        QTest::newRow("100") << 100 << QList<int>{40, 40, 20};
        QTest::newRow("1000") << 1000 << QList<int>(20, 40);
    }
    void summarizedRecordingsComeFirstNewestFirstInBatchesOf40()
    {
        QFETCH(int, count);
        QFETCH(QList<int>, batches);
        QStringList newestFirst;
        for (int at = 0; at < count; ++at)
            newestFirst.prepend(f.storeRecording(u"Talk %1"_s.arg(at), count - at, true, count <= 100));
        f.sync();
        const QList<QStringList> fetched = f.fetchedIDs();
        QList<int> sizes;
        QStringList inOrder;
        for (const QStringList &batch : fetched) {
            sizes.append(batch.size());
            inOrder += batch;
        }
        QCOMPARE(sizes, batches);
        QCOMPARE(inOrder, newestFirst.mid(0, inOrder.size()));
        QCOMPARE(f.engine->summarizedOnServer().size(), count);
        // The rest comes through the feed, 100 items a page.
        QCOMPARE(f.requestCount("GET", changesPath()), (count + 99) / 100);
        if (count <= 100)
            QCOMPARE(f.store->fetchProjects()->size(), count);
    }

    void anIndexWithoutSummarizedRecordingsGoesStraightToTheFeed()
    {
        const QString deleted = f.storeRecording(u"Gone"_s);
        f.service->store(u"recording"_s, deleted, std::nullopt, std::nullopt, true, true);
        f.storeRecording(u"Not summarized"_s, 0, false);
        storeWidgets(3);
        f.service->pageSize = 2;
        f.sync();
        QVERIFY(f.fetchedIDs().isEmpty());
        QVERIFY(!f.progress.isEmpty());
        QCOMPARE(f.progress.first(), std::optional(PullProgress{0, 5}));
        QCOMPARE(f.engine->pullProgress(), std::nullopt);
    }

    void missingIdsAreAskedAgainOnlyWhenSomeCameBack_data()
    {
        QTest::addColumn<int>("missing");
        QTest::addColumn<QList<int>>("batches");
        QTest::newRow("3 of 40") << 3 << QList<int>{40, 3};
        QTest::newRow("all 40") << 40 << QList<int>{40};
    }
    void missingIdsAreAskedAgainOnlyWhenSomeCameBack()
    {
        QFETCH(int, missing);
        QFETCH(QList<int>, batches);
        QStringList ids;
        for (int at = 0; at < 40; ++at)
            ids.append(f.storeRecording(u"Talk"_s, at, true, false));
        for (int at = 0; at < missing; ++at)
            f.service->reportMissing.insert(ids.at(at));
        f.sync();
        QList<int> sizes;
        for (const QStringList &batch : f.fetchedIDs())
            sizes.append(batch.size());
        QCOMPARE(sizes, batches);
        if (missing < 40)
            QCOMPARE(f.fetchedIDs().last(), ids.mid(0, missing));
    }

    // A recording without a payload logs each time it is applied, which counts the applications.
    void theFeedLeavesOutWhatThePriorityPhaseAppliedAtTheSameRevision_data()
    {
        QTest::addColumn<bool>("newerInFeed");
        QTest::addColumn<int>("applied");
        QTest::newRow("same revision") << false << 1;
        QTest::newRow("newer revision") << true << 2;
    }
    void theFeedLeavesOutWhatThePriorityPhaseAppliedAtTheSameRevision()
    {
        QFETCH(bool, newerInFeed);
        QFETCH(int, applied);
        const QString id = f.storeRecording(u"Talk"_s, 0, true, false);
        if (newerInFeed) {
            QObject::connect(f.server.get(), &test::FakeServer::requestReceived, f.engine.get(),
                             [this, id](const test::RecordedRequest &request) {
                                 // Changed on the server between the priority fetch and the feed.
                                 if (request.path == u"/v1/sync/changes"_s && f.service->revision() == 1)
                                     f.service->store(u"recording"_s, id, std::nullopt, std::nullopt, false, true);
                             });
        }
        const test::LogCapture log;
        f.sync();
        QCOMPARE(f.fetchedIDs().size(), 1);
        QCOMPARE(log.lines().filter(u"could not be decoded"_s).size(), applied);
    }

    void unchangedRecordingsAreNotAppliedAgain_data()
    {
        QTest::addColumn<QString>("variant");
        QTest::addColumn<QString>("title");
        QTest::newRow("agreed, with a local project") << u"agreed"_s << u"Local"_s;
        QTest::newRow("no local project") << u"noProject"_s << u"Server"_s;
        QTest::newRow("listed in deferred") << u"deferred"_s << u"Server"_s;
        QTest::newRow("hand-over snapshot") << u"handoff"_s << u"Server"_s;
    }
    void unchangedRecordingsAreNotAppliedAgain()
    {
        QFETCH(QString, variant);
        QFETCH(QString, title);
        auto made = std::make_unique<MeetingProject>(u"Local"_s, SourceKind::recording);
        made->setStatusRaw(u"completed"_s);
        MeetingProject *project = f.store->insert(std::move(made));
        QVERIFY(f.store->save());
        const QUuid id = project->id();
        const QString key = u"recording/"_s + f.upper(id);
        const RecordingPayload server = f.serverCopy(u"Server"_s);
        f.state.hashes.insert(key, *contentHashOfRecording(server));
        if (variant == u"noProject"_s) {
            f.store->remove(project);
            QVERIFY(f.store->save());
        }
        if (variant == u"deferred"_s)
            f.state.deferred.insert(f.upper(id));
        if (variant == u"handoff"_s)
            HandoffPending::save({{f.upper(id), HandoffPending::Snap{fnv1aHash(u"Local"), std::nullopt, 0, f.clock->now()}}});
        f.engine->setRunUserID(f.userID);
        const SyncAPI::Item item =
            f.item(u"recording"_s, f.upper(id), f.bytes(server.toJson()), f.clock->now().addingTimeInterval(60));
        QCoro::Task<> applying = f.engine->applyPage({item}, f.state, *f.store);
        QTRY_VERIFY_WITH_TIMEOUT(applying.isReady(), test::kHangLimitMs);
        MeetingProject *now = f.store->project(id);
        QVERIFY(now);
        QCOMPARE(now->title(), title);
    }

    // Its saves leave the disk to one sync at the end, which the page waits for: once applied, the page may be
    // recorded as applied, and a program quitting then keeps every item of it.
    void anAppliedPageIsOnTheDiskAndOutlastsTheLibraryClosing()
    {
        f.engine->setRunUserID(f.userID);
        QList<SyncAPI::Item> page;
        QList<QUuid> ids;
        for (const QString &title : {u"One"_s, u"Two"_s, u"Three"_s}) {
            ids.append(QUuid::createUuid());
            page.append(f.item(u"recording"_s, f.upper(ids.last()), f.bytes(f.serverCopy(title).toJson()),
                               f.clock->now()));
        }
        QCoro::Task<> applying = f.engine->applyPage(page, f.state, *f.store);
        QTRY_VERIFY_WITH_TIMEOUT(applying.isReady(), test::kHangLimitMs);
        QVERIFY(!f.store->hasChanges());
        QVERIFY(!f.store->hasUnsyncedSaves());
        const QString path = f.store->filePath();
        f.store.reset();
        f.store = std::move(*LibraryStore::open(path));
        f.store->setAutosaveEnabled(false);
        QCOMPARE(f.store->fetchProjects()->size(), ids.size());
        for (const QUuid &id : std::as_const(ids))
            QVERIFY(f.store->project(id));
    }

    // Of an item given more than once in a page, only its latest version counts, in its place: an item is its kind
    // with its id, and an id that is a UUID is the same item in any of its written forms.
    void latestVersionsKeepTheLastOfEachItem_data()
    {
        QTest::addColumn<QStringList>("items"); // "kind id", in the page's order
        QTest::addColumn<QList<qint64>>("kept"); // the places of the versions that count, in order
        const QString uuid = u"5b0e9c1a-3f1d-4c2b-9a77-0d4f2e6b8c11"_s;
        QTest::newRow("one UUID in three forms")
            << QStringList{u"recording "_s + uuid, u"recording "_s + uuid.toUpper(), u"category x"_s,
                           u"recording {"_s + uuid + u'}'}
            << QList<qint64>{2, 3};
        QTest::newRow("one UUID, two kinds")
            << QStringList{u"recording "_s + uuid, u"category "_s + uuid, u"recording "_s + uuid}
            << QList<qint64>{1, 2};
        QTest::newRow("ids that are no UUID")
            << QStringList{u"preference appearance"_s, u"eventmark appearance"_s, u"preference appearance"_s,
                           u"eventmark Appearance"_s}
            << QList<qint64>{1, 2, 3};
        QTest::newRow("a kind the engine does not know") << QStringList{u"other a/b"_s, u"other a/b"_s}
                                                         << QList<qint64>{1};
    }
    void latestVersionsKeepTheLastOfEachItem()
    {
        QFETCH(QStringList, items);
        QFETCH(QList<qint64>, kept);
        QList<SyncAPI::Item> page;
        for (const QString &each : items) {
            SyncAPI::Item item;
            item.kind = each.section(u' ', 0, 0);
            item.id = each.section(u' ', 1);
            item.rev = page.size();
            page.append(item);
        }
        QList<qint64> revs;
        for (const SyncAPI::Item &item : SyncEngine::latestVersions(page))
            revs.append(item.rev);
        QCOMPARE(revs, kept);
    }

    // A page whose saves take the library's log past what they may leave in it waits between two of its stretches
    // for the log to be copied and started over. The worker runs no checkpoint pass of its own under the page's
    // saves (one that lets the log start over holds the next save up while the disk takes the log's new header),
    // the log stays within its allowance, and every item is applied, once.
    void aPageWhoseSavesOutgrowTheLogWaitsBetweenStretchesForItsCheckpoint()
    {
        f.engine->setRunUserID(f.userID);
        QVERIFY(f.store->maintenance());
        QSignalSpy checkpoints(f.store->maintenance(), &LibraryMaintenance::checkpointFinished);
        constexpr qint64 kFrameBytes = 4096 + 24;
        constexpr qint64 kAllowanceBytes =
            qint64(LibraryMaintenance::kCheckpointPages) * LibraryMaintenance::kDeferredLogFactor * kFrameBytes;
        // Notes of 256 KB each, a stretch apiece: the page's saves write about one and a half allowances.
        constexpr int kCount = 190;
        constexpr qsizetype kNotesBytes = 256 * 1024;
        QList<SyncAPI::Item> page;
        QList<QUuid> ids;
        for (int at = 0; at < kCount; ++at) {
            RecordingPayload copy = f.serverCopy(u"R%1"_s.arg(at));
            copy.notesDoc = QByteArray(kNotesBytes, char('a' + at % 26));
            ids.append(QUuid::createUuid());
            page.append(f.item(u"recording"_s, f.upper(ids.last()), f.bytes(copy.toJson()), f.clock->now()));
        }
        const QString log = f.store->filePath() + u"-wal"_s;
        // The log header's salts, which change each time the log starts over from its beginning.
        const auto generation = [&log] {
            QFile file(log);
            return file.open(QIODevice::ReadOnly) ? file.read(24).mid(12) : QByteArray();
        };
        qint64 largestLog = 0;
        QSet<QByteArray> generations;
        QCoro::Task<> applying = f.engine->applyPage(page, f.state, *f.store, [&](qsizetype) {
            largestLog = std::max(largestLog, QFileInfo(log).size());
            generations.insert(generation());
        });
        QTRY_VERIFY_WITH_TIMEOUT(applying.isReady(), test::kHangLimitMs);
        QVERIFY2(generations.size() >= 2, "the log never started over while the page was applied");
        QVERIFY2(largestLog <= kAllowanceBytes + 2'000'000, QByteArray::number(largestLog));
        // The worker's rounds for the page's saves came before the checkpoint at the page's end, which it waited for.
        QCoreApplication::processEvents();
        QCOMPARE(checkpoints.count(), 0);
        QCOMPARE(f.store->fetchProjects()->size(), kCount);
        for (int at = 0; at < kCount; ++at) {
            const MeetingProject *project = f.store->project(ids[at]);
            QVERIFY(project);
            QCOMPARE(project->title(), u"R%1"_s.arg(at));
            QCOMPARE(project->notesDocData().value_or(QByteArray()).size(), kNotesBytes);
        }
    }

    // The recordings of a page are decoded a window at a time: across the windows each item still gets its own
    // payload, the later version of an item given twice counts, and each is agreed on its own fingerprint.
    void aPageOfSeveralDecodeWindowsAppliesEveryItemItsOwnPayload()
    {
        f.engine->setRunUserID(f.userID);
        const qsizetype count = 2 * SyncEngine::kDecodeWindow + 7;
        QList<SyncAPI::Item> page;
        QList<QUuid> ids;
        for (qsizetype at = 0; at < count; ++at) {
            ids.append(QUuid::createUuid());
            page.append(f.item(u"recording"_s, f.upper(ids.last()), f.bytes(f.serverCopy(u"R%1"_s.arg(at)).toJson()),
                               f.clock->now()));
        }
        // An earlier version of the last item, in the first window.
        page.insert(3, f.item(u"recording"_s, f.upper(ids.last()), f.bytes(f.serverCopy(u"Old"_s).toJson()),
                              f.clock->now()));
        QCoro::Task<> applying = f.engine->applyPage(page, f.state, *f.store);
        QTRY_VERIFY_WITH_TIMEOUT(applying.isReady(), test::kHangLimitMs);
        QCOMPARE(f.store->fetchProjects()->size(), count);
        for (qsizetype at = 0; at < count; ++at) {
            const MeetingProject *project = f.store->project(ids[at]);
            QVERIFY(project);
            QCOMPARE(project->title(), u"R%1"_s.arg(at));
            QCOMPARE(f.state.hashes.value(u"recording/"_s + f.upper(ids[at])),
                     *contentHashOfRecording(f.serverCopy(u"R%1"_s.arg(at))));
        }
    }

    // A page mixing recordings the library has with ones it does not, over several stretches: each item finds its
    // own record, saved or not yet saved, so a known one is updated or removed in place and a new one is made once,
    // in the later of its two versions.
    void aPageMixingKnownAndNewRecordingsAppliesEachToItsOwnRecord_data()
    {
        QTest::addColumn<bool>("savedFirst");
        QTest::newRow("the known ones saved") << true;
        QTest::newRow("the known ones not saved yet") << false;
    }
    void aPageMixingKnownAndNewRecordingsAppliesEachToItsOwnRecord()
    {
        QFETCH(bool, savedFirst);
        f.engine->setRunUserID(f.userID);
        const auto local = [this](const QString &title) {
            auto made = std::make_unique<MeetingProject>(title, SourceKind::recording);
            made->setStatusRaw(u"completed"_s);
            return QPointer<MeetingProject>(f.store->insert(std::move(made)));
        };
        const QPointer<MeetingProject> kept = local(u"Kept"_s);
        const QPointer<MeetingProject> gone = local(u"Gone"_s);
        if (savedFirst)
            QVERIFY(f.store->save());
        const QUuid keptID = kept->id();
        const QUuid goneID = gone->id();
        for (const MeetingProject *project : {kept.get(), gone.get()})
            f.state.hashes.insert(u"recording/"_s + f.upper(project->id()),
                                  *contentHashOfRecording(RecordingPayload(*project, false)));
        const Date at = f.clock->now().addingTimeInterval(60);
        const auto copy = [&](const QUuid &id, const QString &title) {
            return f.item(u"recording"_s, f.upper(id), f.bytes(f.serverCopy(title).toJson()), at);
        };
        QList<SyncAPI::Item> page;
        QList<QUuid> fresh;
        for (qsizetype made = 0; made < 2 * SyncEngine::kStretchItems + 5; ++made) {
            fresh.append(QUuid::createUuid());
            page.append(copy(fresh.last(), u"New %1"_s.arg(made)));
        }
        page.insert(1, copy(fresh.last(), u"Older"_s));
        page.insert(2, copy(keptID, u"Kept, as the server has it"_s));
        page.insert(SyncEngine::kStretchItems + 3, f.item(u"recording"_s, f.upper(goneID), std::nullopt, at, true));
        QCoro::Task<> applying = f.engine->applyPage(page, f.state, *f.store);
        QTRY_VERIFY_WITH_TIMEOUT(applying.isReady(), test::kHangLimitMs);

        const QList<MeetingProject *> all = f.store->fetchProjects().value();
        QCOMPARE(all.size(), fresh.size() + 1);
        QSet<QUuid> ids;
        for (const MeetingProject *project : all)
            ids.insert(project->id());
        QCOMPARE(ids.size(), all.size());
        QVERIFY(!ids.contains(goneID));
        QCOMPARE(f.store->project(keptID), kept.get());
        QCOMPARE(kept->title(), u"Kept, as the server has it"_s);
        for (qsizetype made = 0; made < fresh.size(); ++made)
            QCOMPARE(f.store->project(fresh[made])->title(), u"New %1"_s.arg(made));
    }

    // A page forgets the summary base of a recording it deletes or sends without an edited summary, among new
    // recordings, which have none to forget.
    void aPageForgetsTheSummaryBaseOfARecordingItDropsOrSendsWithoutOne_data()
    {
        QTest::addColumn<bool>("deleted");
        QTest::newRow("deleted on the server") << true;
        QTest::newRow("sent without an edited summary") << false;
    }
    void aPageForgetsTheSummaryBaseOfARecordingItDropsOrSendsWithoutOne()
    {
        QFETCH(bool, deleted);
        f.engine->setRunUserID(f.userID);
        auto made = std::make_unique<MeetingProject>(u"Known"_s, SourceKind::recording);
        made->setStatusRaw(u"completed"_s);
        const MeetingProject *known = f.store->insert(std::move(made));
        QVERIFY(f.store->save());
        const QUuid id = known->id();
        f.state.hashes.insert(u"recording/"_s + f.upper(id), *contentHashOfRecording(RecordingPayload(*known, false)));
        SyncedSummaryBases::store(f.userID, id, f.notes({u"The summary both sides had"_s}));
        QVERIFY(SyncedSummaryBases::load(f.userID, id));
        const Date at = f.clock->now().addingTimeInterval(60);
        QList<SyncAPI::Item> page;
        for (int fresh = 0; fresh < 3; ++fresh)
            page.append(f.item(u"recording"_s, f.upper(QUuid::createUuid()),
                               f.bytes(f.serverCopy(u"New %1"_s.arg(fresh)).toJson()), at));
        page.append(deleted ? f.item(u"recording"_s, f.upper(id), std::nullopt, at, true)
                            : f.item(u"recording"_s, f.upper(id), f.bytes(f.serverCopy(u"Known"_s).toJson()), at));
        QCoro::Task<> applying = f.engine->applyPage(page, f.state, *f.store);
        QTRY_VERIFY_WITH_TIMEOUT(applying.isReady(), test::kHangLimitMs);
        QCOMPARE(f.store->fetchProjects()->size(), deleted ? 3 : 4);
        QVERIFY(!SyncedSummaryBases::load(f.userID, id));
    }

    // The audio of a recording deleted here is held; when the server sends the recording again among new ones,
    // the audio comes back to it, whether the hold's record is still there or only its folder.
    void heldAudioComesBackToARecordingThePageBringsAgain_data()
    {
        QTest::addColumn<bool>("withRecord");
        QTest::newRow("the hold's record kept") << true;
        QTest::newRow("only the hold's folder left") << false;
    }
    void heldAudioComesBackToARecordingThePageBringsAgain()
    {
        QFETCH(bool, withRecord);
        f.engine->setRunUserID(f.userID);
        const QUuid id = QUuid::createUuid();
        const QString part = FileStore::recordingFolder(id) + u"/part-1.caf"_s;
        QVERIFY(QDir().mkpath(FileStore::recordingFolder(id)));
        {
            QFile file(part);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("audio");
        }
        AudioHold::Info info;
        info.local = RecordingPayload::LocalFields{u"talk.m4a"_s, 1234, QByteArray("parts"), 1.0, u"model-x"_s, 10, 20, 0.5};
        {
            QMutexLocker locker(&AudioHold::lock());
            AudioHold::hold(id, FileStore::recordingFolder(id), std::nullopt, info);
            if (withRecord)
                AudioHold::setInfo(id, info);
        }
        QVERIFY(!QFile::exists(part));
        const Date at = f.clock->now().addingTimeInterval(60);
        QList<SyncAPI::Item> page;
        for (int fresh = 0; fresh < 3; ++fresh)
            page.append(f.item(u"recording"_s, f.upper(QUuid::createUuid()),
                               f.bytes(f.serverCopy(u"New %1"_s.arg(fresh)).toJson()), at));
        page.append(f.item(u"recording"_s, f.upper(id), f.bytes(f.serverCopy(u"Back"_s).toJson()), at));
        QCoro::Task<> applying = f.engine->applyPage(page, f.state, *f.store);
        QTRY_VERIFY_WITH_TIMEOUT(applying.isReady(), test::kHangLimitMs);
        const MeetingProject *back = f.store->project(id);
        QVERIFY(back);
        QVERIFY(QFile::exists(part));
        QCOMPARE(back->storedFileName(), withRecord ? std::optional(u"talk.m4a"_s) : std::nullopt);
    }

    void aUserSwitchDuringAFetchEndsTheRunQuietlyWithTheStateSaved()
    {
        f.storeRecording(u"Talk"_s);
        QObject::connect(f.server.get(), &test::FakeServer::requestReceived, f.engine.get(),
                         [](const test::RecordedRequest &request) {
                             if (request.path == u"/v1/sync/fetch"_s)
                                 test::SyncEngineFixture::storeSession(u"someone-else"_s, u"tok2"_s);
                         });
        f.sync();
        QCOMPARE(f.requestCount("GET", changesPath()), 0);
        QCOMPARE(f.engine->lastError(), std::nullopt);
        QCOMPARE(f.savedState().kindsVersion, 6);
        QCOMPARE(f.engine->lastSyncedAt(), std::nullopt);
    }

    void storesOfAnotherUserEndTheRunBeforeAnyRequest()
    {
        EventsState::shared().load(u"someone-else"_s);
        f.sync();
        QVERIFY(f.server->requests().isEmpty());
        QCOMPARE(f.engine->lastError(), std::nullopt);
        QCOMPARE(f.engine->lastSyncedAt(), std::nullopt);
        QVERIFY(!SyncStateFile::path(f.userID) || !QFile::exists(*SyncStateFile::path(f.userID)));
    }

    void theProgressOfAFullPullNeverShowsATotalBelowDone()
    {
        storeWidgets(131);
        QJsonArray rows;
        for (int at = 0; at < 100; ++at)
            rows.append(QJsonObject{{u"kind"_s, u"widget"_s}, {u"id"_s, QString::number(at)}});
        f.service->failAt(Route::index, 1, test::FakeResponse::json(200, QJsonObject{{u"items"_s, rows}}));
        f.service->pageTotal = 120;
        f.service->pageSize = 65;
        f.sync();
        QCOMPARE(f.requestCount("GET", changesPath()), 3);
        QCOMPARE(f.progress.first(), std::optional(PullProgress{0, 100}));
        QCOMPARE(f.progress.last(), std::nullopt);
        // Each page's end, with what it moved on to in between.
        QList<std::optional<PullProgress>> pageEnds;
        for (const PullProgress end : {PullProgress{65, 120}, PullProgress{130, 130}, PullProgress{131, 131}}) {
            if (f.progress.contains(end))
                pageEnds.append(end);
        }
        QCOMPARE(pageEnds.size(), 3);
        for (qsizetype at = 0; at + 1 < f.progress.size(); ++at) {
            QVERIFY(f.progress.at(at)->total >= f.progress.at(at)->done);
            QVERIFY(at == 0 || f.progress.at(at)->done >= f.progress.at(at - 1)->done);
        }
        QCOMPARE(f.savedState().since, 131);
    }

    // The first sync of a library: the line moves while the page is applied, stands at the feed's count when it
    // is done, goes on with the recordings this device uploads, and is gone when the run ends.
    void theProgressFollowsTheFullPullAndTheUploadsAndClearsAtTheEnd()
    {
        for (int at = 0; at < 30; ++at)
            f.storeRecording(u"Talk %1"_s.arg(at), at, false);
        for (int at = 0; at < 4; ++at) {
            auto made = std::make_unique<MeetingProject>(u"Made here %1"_s.arg(at), SourceKind::recording);
            made->setStatusRaw(u"completed"_s);
            f.store->insert(std::move(made));
        }
        QVERIFY(f.store->save());
        f.engine->setLocalDirty(true);
        f.sync();
        qsizetype uploads = 0;
        for (const test::RecordedRequest &request : f.server->requests())
            uploads += request.method == "PUT" ? 1 : 0;
        QCOMPARE(uploads, 4);
        QCOMPARE(f.progress.first(), std::optional(PullProgress{0, 30}));
        QVERIFY2(std::any_of(f.progress.cbegin(), f.progress.cend(),
                             [](const std::optional<PullProgress> &p) { return p && p->done > 0 && p->done < 30; }),
                 "the line stood still while the page was applied");
        const qsizetype pulled = f.progress.indexOf(std::optional(PullProgress{30, 30}));
        QVERIFY(pulled > 0);
        const QList<std::optional<PullProgress>> pushed = f.progress.mid(pulled + 1);
        QCOMPARE(pushed, (QList<std::optional<PullProgress>>{PullProgress{30, 34}, PullProgress{31, 34},
                                                             PullProgress{32, 34}, PullProgress{33, 34},
                                                             PullProgress{34, 34}, std::nullopt}));
        QCOMPARE(f.engine->pullProgress(), std::nullopt);
    }

    // A page of a first sync writes thousands of records: the library's listeners (every list of the window, the
    // search index, the reminders) hear of it once, when it is applied, instead of for every property written.
    void aPageOfServerItemsIsAnnouncedOnce()
    {
        constexpr int kItems = 1500;
        for (int at = 0; at < kItems; ++at)
            f.storeRecording(u"Talk %1"_s.arg(at), at, false);
        f.service->pageSize = kItems;
        int announced = 0;
        QObject::connect(f.store.get(), &LibraryStore::contentsChanged, f.engine.get(), [&announced] { ++announced; });
        QObject::connect(f.store.get(), &LibraryStore::recordEdited, f.engine.get(),
                         [&announced](StoredRecord *, int) { ++announced; });
        f.sync();
        QCOMPARE(f.store->fetchProjects()->size(), qsizetype(kItems));
        QCOMPARE(announced, 1);
        QCOMPARE(f.engine->lastError(), std::nullopt);
    }

    // A feed that answers every pull with the same page (its cursor where it was asked, "more" set) holding two
    // versions of one recording: the page is applied once, with the later version, and the run ends instead of
    // asking again; automatic runs wait for the back-off, and the state file is not written meanwhile.
    void aFeedWhoseCursorStaysPutEndsTheRunAndBacksOff()
    {
        auto made = std::make_unique<MeetingProject>(u"Talk"_s, SourceKind::recording);
        made->setStatusRaw(u"completed"_s);
        MeetingProject *project = f.store->insert(std::move(made));
        QVERIFY(f.store->save());
        const QString id = f.upper(project->id());
        SyncStateFile agreed;
        agreed.since = 5;
        agreed.kindsVersion = 6;
        agreed.hashes.insert(u"recording/"_s + id, *contentHashOfRecording(RecordingPayload(*project, false)));
        SyncStateFile::save(agreed, f.userID);
        QJsonArray items;
        for (const auto &[rev, title] : {std::pair{6, u"Talk, first edit"_s}, std::pair{7, u"Talk, second edit"_s}}) {
            items.append(QJsonObject{{u"kind"_s, u"recording"_s}, {u"id"_s, id}, {u"rev"_s, rev},
                                     {u"modified_at"_s, u"2026-05-01T10:00:0%1Z"_s.arg(rev)},
                                     {u"data"_s, f.json(f.serverCopy(title))}});
        }
        int pulls = 0;
        f.server->route("GET", changesPath(), [&pulls, items](const test::RecordedRequest &request) {
            ++pulls;
            const qint64 since = request.query.queryItemValue(u"since"_s).toLongLong();
            // Past twenty pulls it lets go, so that a run that keeps asking still ends.
            return test::FakeResponse::json(
                200, QJsonObject{{u"items"_s, items}, {u"next"_s, since}, {u"more"_s, pulls <= 20}});
        });
        QStringList titles;
        QObject::connect(project, &StoredRecord::changed, f.engine.get(), [&titles, project](int property) {
            if (property == int(MeetingProject::Property::title))
                titles.append(project->title());
        });

        f.sync();
        QCOMPARE(pulls, 1);
        QCOMPARE(titles, QStringList{u"Talk, second edit"_s});
        QCOMPARE(f.savedState().since, 5);
        QCOMPARE(f.engine->lastError(), std::optional(SyncRun::unfinishedText()));
        QCOMPARE(f.engine->failStreak(), 1);
        QCOMPARE(f.engine->retryAfter(), f.clock->now().addingTimeInterval(10));

        const QString path = *SyncStateFile::path(f.userID);
        QVERIFY(QFile::remove(path));
        f.clock->advance(Milliseconds(9000));
        f.sync();
        QCOMPARE(pulls, 1);
        QVERIFY(!QFile::exists(path));

        SyncStateFile::save(agreed, f.userID);
        f.clock->advance(Milliseconds(1000));
        f.sync();
        QCOMPARE(pulls, 2);
        QCOMPARE(f.engine->failStreak(), 2);
        QCOMPARE(f.engine->retryAfter(), f.clock->now().addingTimeInterval(20));
    }

    // A page holding more than a page may is refused whole: nothing of it is applied, the cursor stays, and the
    // run backs off.
    void aPageOverTheBoundIsRefused()
    {
        saveState(3, 6);
        QJsonArray items;
        for (qsizetype at = 0; at <= SyncRun::kMaxPageItems; ++at)
            items.append(QJsonObject{{u"kind"_s, u"widget"_s}, {u"id"_s, QString::number(at)}, {u"rev"_s, at + 4}});
        f.service->failAt(Route::changes, 1,
                          test::FakeResponse::json(200, QJsonObject{{u"items"_s, items}, {u"next"_s, 200000},
                                                                    {u"more"_s, false}}));
        const test::LogCapture log;
        f.sync();
        QCOMPARE(f.savedState().since, 3);
        QCOMPARE(f.engine->lastError(), std::optional(SyncRun::unfinishedText()));
        QCOMPARE(f.engine->failStreak(), 1);
        QCOMPARE(log.lines().filter(u"more than the 100000 a page may hold"_s).size(), 1);
    }

    void anIncrementalPullShowsNoProgress()
    {
        saveState(1, 6);
        storeWidgets(5);
        f.service->pageSize = 2;
        f.sync();
        QCOMPARE(f.requestCount("GET", changesPath()), 2);
        QVERIFY(f.progress.isEmpty());
        QCOMPARE(f.savedState().since, 5);
    }

    void anEmptyPageEndsTheFeedAndStillMovesTheCursor()
    {
        saveState(3, 6);
        f.service->failAt(Route::changes, 1,
                          test::FakeResponse::json(
                              200, QJsonObject{{u"items"_s, QJsonArray()}, {u"next"_s, 77}, {u"more"_s, true}}));
        f.sync();
        QCOMPARE(f.requestCount("GET", changesPath()), 1);
        QCOMPARE(f.savedState().since, 77);
    }

    void aBrokenPageIsRejectedWhole()
    {
        saveState(3, 6);
        f.service->failAt(Route::changes, 1, test::FakeResponse::json(200, QJsonObject{{u"items"_s, QJsonArray()}}));
        f.sync();
        QVERIFY(f.engine->lastError().has_value());
        QCOMPARE(f.savedState().since, 3);
    }

    void deferredRecordingsWaitWhileBusyAndLeaveWhenUnknown()
    {
        auto made = std::make_unique<MeetingProject>(u"Recording now"_s, SourceKind::recording);
        MeetingProject *busy = f.store->insert(std::move(made));
        QVERIFY(f.store->save());
        const QUuid busyID = busy->id();
        SyncEngine::Services services = f.engine->services();
        services.isRecordingHere = [busyID](const MeetingProject &project) { return project.id() == busyID; };
        f.engine->setServices(services);
        const QString gone = f.upper(QUuid::createUuid());
        const QString missing = f.upper(QUuid::createUuid());
        f.service->unanswered.insert(gone);
        SyncStateFile state;
        state.kindsVersion = 6;
        state.since = 1;
        state.deferred = {f.upper(busyID), gone, missing};
        SyncStateFile::save(state, f.userID);
        f.sync();
        const QList<QStringList> fetched = f.fetchedIDs();
        QCOMPARE(fetched.size(), 1);
        QCOMPARE(QSet<QString>(fetched.first().cbegin(), fetched.first().cend()), (QSet<QString>{gone, missing}));
        QCOMPARE(f.savedState().deferred, (QSet<QString>{f.upper(busyID), missing}));
    }

    void deferredRecordingsTravelInGroupsOf40()
    {
        saveDeferred(85);
        f.sync();
        QList<int> sizes;
        for (const QStringList &batch : f.fetchedIDs())
            sizes.append(batch.size());
        QCOMPARE(sizes, (QList<int>{40, 40, 5}));
        QCOMPARE(f.savedState().deferred.size(), 85); // all reported missing
    }

    void aFailingDeferredFetchIsDroppedAndTheRunGoesOn()
    {
        saveDeferred(45);
        f.service->failAt(Route::fetch, 1, test::FakeResponse::json(503, QJsonObject()));
        f.sync();
        QCOMPARE(f.fetchedIDs().size(), 1);
        QCOMPARE(f.engine->lastError(), std::nullopt);
        QCOMPARE(f.engine->failStreak(), 0);
        QCOMPARE(f.savedState().deferred.size(), 45);
        QVERIFY(f.engine->lastSyncedAt().has_value());
    }

    void aFailingIndexStillReadsTheFeedFromTheCursor()
    {
        saveState(0, 6);
        storeWidgets(2);
        f.service->failAt(Route::index, 1, test::FakeResponse::json(503, QJsonObject()));
        f.sync();
        QCOMPARE(firstSince(), 0);
        QCOMPARE(f.engine->failStreak(), 0);
        QCOMPARE(f.engine->lastError(), std::nullopt);
        QCOMPARE(f.savedState().since, 2);
    }

    void aFailingPriorityFetchKeepsWhatCameAndSkipsTheRest()
    {
        for (int at = 0; at < 100; ++at)
            f.storeRecording(u"Talk"_s, at, true, at < 40);
        f.service->failAt(Route::fetch, 2, test::FakeResponse::json(503, QJsonObject()));
        f.service->pageSize = 60;
        f.sync();
        QCOMPARE(f.fetchedIDs().size(), 2);
        QCOMPARE(f.store->fetchProjects()->size(), 40);
        QCOMPARE(f.progress.at(0), std::optional(PullProgress{0, 100}));
        QCOMPARE(f.progress.at(1), std::optional(PullProgress{40, 100}));
        // The feed counts from 0 again with the index's rows as its total.
        QCOMPARE(f.progress.at(2), std::optional(PullProgress{60, 100}));
        QCOMPARE(f.engine->lastError(), std::nullopt);
    }

    void withNothingChangedHereTheRunEndsWithoutAnUpload()
    {
        f.storeRecording(u"Talk"_s);
        f.sync();
        for (const test::RecordedRequest &request : f.server->requests())
            QVERIFY(request.method != "PUT");
        QVERIFY(f.engine->lastSyncedAt().has_value());
        QCOMPARE(f.engine->pullProgress(), std::nullopt);
    }
};

PELKO_TEST(SyncPullTest)

#include "tst_sync_pull.moc"

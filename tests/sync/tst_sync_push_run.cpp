// Whole runs that push: the scan of categories and recordings (what is a candidate, what changed, one upload
// each), the study records, the deletion markers with the answers the server may give them, and the end of the
// push, against the stateful sync service with the real library and stores.
#include "core/settings.h"
#include "events/events_state.h"
#include "review/practice_vault.h"
#include "review/review_file.h"
#include "review/review_progress.h"
#include "review/review_set.h"
#include "timetable/timetable.h"
#include "timetable/timetable_store.h"
#include "core/app_paths.h"
#include "library/library_container.h"
#include "library/library_store.h"
#include "model/course_category.h"
#include "model/chat_conversation.h"
#include "model/meeting_project.h"
#include "model/meeting_summary.h"
#include "model/transcript_segment.h"
#include "model/translation_segment.h"
#include "support/log_capture.h"
#include "support/test_registry.h"
#include "sync/category_payload.h"
#include "sync/content_hashes.h"
#include "sync/pending_delete.h"
#include "sync/recording_payload.h"
#include "sync/sync_payload_coder.h"
#include "sync_pull_fixture.h"
#include "support/hang_limit.h"

#include <QCoroTask>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QTemporaryDir>
#include <memory>
#include <QTest>

using namespace pelko;
using namespace Qt::StringLiterals;
using Route = test::FakeSyncService::Route;

namespace tst_sync_push_run_detail {

// Another device of the user: a data folder (state file, review file), a library and an engine of its own.
struct OtherDevice {
    // Members are destroyed in reverse order: the engine first, then the store, and only then the
    // folders on disk. The store is also opened inside libraryFolder, so that folder has to be
    // declared before it.
    QTemporaryDir home;
    QTemporaryDir libraryFolder;
    std::unique_ptr<LibraryStore> store = std::move(*LibraryStore::open(libraryFolder.filePath(u"library.sqlite"_s)));
    std::unique_ptr<SyncEngine> engine = std::make_unique<SyncEngine>();

    OtherDevice()
    {
        // Nothing reaches this library's file between explicit saves, so a test decides when an
        // edit or a removal counts as saved.
        store->setAutosaveEnabled(false);
        // The engine is told here which run to carry out, so device B goes through the same pull
        // and push as a real one.
        engine->setRunBody(&SyncRun::pullAndPush);
    }
};

} // namespace tst_sync_push_run_detail

// Each test arranges local data or a planted state file, makes one run through syncDirty() or
// runOn(), and then judges that run by the PUT requests the service received, the hashes left in
// the state file and the engine's error, dirty flag and last sync time. The fixture f holds the
// first device, the server and the clock.
class SyncPushRunTest : public QObject
{
    Q_OBJECT
    test::SyncPullFixture f;

    // The store owns the recording; the pointer returned is for later edits and stays usable until
    // the recording is removed. Later changes need their own save.
    MeetingProject *addRecording(const QString &title, const QString &status = u"completed"_s)
    {
        auto made = std::make_unique<MeetingProject>(title, SourceKind::recording);
        made->setStatusRaw(status);
        MeetingProject *project = f.store->insert(std::move(made));
        // QVERIFY returns without a value when it fails, which a function returning a pointer
        // cannot do, so it sits in a void lambda. A failed save marks the test as failed but does
        // not stop this helper.
        [&] { QVERIFY(f.store->save()); }();
        return project;
    }
    // Uploaded item keys, in order.
    QStringList puts() const
    {
        QStringList keys;
        for (const test::RecordedRequest &request : f.server->requests()) {
            // Deletion markers are PUTs on the same path as uploads, and refused or failed
            // requests are recorded too, so the count is of attempts, not of accepted items.
            if (request.method == "PUT")
                keys.append(request.path.mid(QStringLiteral("/v1/sync/items/").size()));
        }
        return keys;
    }
    // Gives the first matching PUT since the requests were last cleared, or an empty object when
    // there was none. Where one key is sent several times in a run, the later bodies have to be
    // read from the request list.
    QJsonObject putBody(const QString &key) const
    {
        for (const test::RecordedRequest &request : f.server->requests()) {
            if (request.method == "PUT" && request.path.endsWith(key))
                return request.json().toObject();
        }
        return {};
    }
    // The same text serves as the end of the upload path and as the key in the state file's
    // hashes, so the upper-case form of the id matters: another case would match neither.
    static QString keyOf(const QUuid &id) { return u"recording/"_s + test::SyncApplyFixture::upper(id); }
    // Requests are cleared before the run, so puts() and putBody() speak of this run alone. Each
    // call therefore discards what an earlier run sent; check that first.
    void syncDirty()
    {
        f.engine->setLocalDirty(true);
        f.server->clearRequests();
        f.sync();
    }
    // A review set made here, with progress on it when asked.
    QUuid addReviewSet(const QString &title, bool withProgress = false)
    {
        ReviewSet set;
        set.id = QUuid::createUuid();
        set.title = title;
        // The set goes in before its progress, which is filed under the set's id.
        f.review->upsertSet(set);
        if (withProgress) {
            ReviewProgress progress;
            progress.position = ReviewPosition{u"card-1"_s, std::nullopt, std::nullopt};
            (void)f.review->replaceProgress(progress, set.id);
        }
        return set.id;
    }
    // One run of a device's engine on its library, with that device's data folder (state file, review file);
    // the server's requests are that run's alone.
    void runOn(const QString &home, SyncEngine &engine, LibraryStore &library)
    {
        // Both devices live in one process and share the environment and the singleton stores. The
        // order matters: the variable first, then the reset of the remembered folder, then loading
        // the stores, which would otherwise read the other device's files.
        qputenv("XDG_DATA_HOME", home.toUtf8());
        resetAppSupportFolderForTesting();
        f.loadStores();
        engine.setLocalDirty(true);
        f.server->clearRequests();
        // The task is kept in a local so that its end can be polled while the event loop keeps
        // turning; the network replies need that loop.
        QCoro::Task<> running = engine.syncNow(*f.account, library);
        QTRY_VERIFY_WITH_TIMEOUT(running.isReady(), test::kHangLimitMs);
    }
    // The data folder of the fixture's own device again.
    void backHome()
    {
        // Only the path is switched back. The stores are not loaded again, so they still hold what
        // the last runOn() loaded.
        qputenv("XDG_DATA_HOME", f.dataFolder->path().toUtf8());
        resetAppSupportFolderForTesting();
    }
    // Plants an agreement with the server that no run has made. A key put into hashes without a
    // matching local item looks like something that was synced and then deleted here, which is how
    // the tests below provoke deletion markers. The version is set before the callback runs, so a
    // callback could still override it.
    void agreeOnStateFile(const std::function<void(SyncStateFile &)> &change)
    {
        SyncStateFile state = f.savedState();
        state.kindsVersion = 6;
        change(state);
        SyncStateFile::save(state, f.userID);
    }

private Q_SLOTS:
    // Qt Test calls this before each test function and each data row, so no state file, request or
    // library carries over from one row to the next.
    void init() { QVERIFY(f.setUpRuns()); }
    void cleanup()
    {
        // This runs after a failed test too. The container is shared by the process, and one test
        // leaves it with a store that could not be opened, so it is reset here rather than at the
        // end of that test.
        LibraryContainer::resetForTesting();
        f.tearDownRuns();
    }

    void anUnchangedLibrarySendsNothing()
    {
        addRecording(u"One"_s);
        addRecording(u"Two"_s);
        f.store->insert(std::make_unique<CourseCategory>(u"Physics"_s, 0));
        QVERIFY(f.store->save());
        syncDirty();
        // Two recordings and one category make three uploads, and the category goes first, before
        // the recordings that may refer to it.
        QCOMPARE(puts().size(), 3);
        QVERIFY(puts().first().startsWith(u"category/"_s));
        QVERIFY(f.engine->lastSyncedAt().has_value());
        QCOMPARE(f.engine->fullySyncedUser(), std::optional(f.userID));
        // The engine is marked dirty again, yet nothing has changed since the hashes were stored,
        // so being dirty alone sends nothing.
        syncDirty();
        QVERIFY(puts().isEmpty());
        // and with a full scan pending: fingerprints equal, nothing goes
        f.engine->setNeedsFullScan(true);
        syncDirty();
        QVERIFY(puts().isEmpty());
    }

    void anEditedRecordingAloneIsPushedOnce()
    {
        MeetingProject *edited = addRecording(u"One"_s);
        addRecording(u"Two"_s);
        syncDirty();
        edited->setTitle(u"One, edited"_s);
        QVERIFY(f.store->save());
        // The save is reported to the engine with the edited recording named in it, so no full
        // scan is asked for here.
        f.engine->noteContextSave(
            LibrarySave{f.store.get(), {}, {RecordIdentity{RecordIdentity::Kind::project, edited->id()}}}, *f.store,
            false);
        syncDirty();
        QCOMPARE(puts(), QStringList{keyOf(edited->id())});
        // The upload's new hash is now the agreed one, so a further run does not send the edit
        // again.
        syncDirty();
        QVERIFY(puts().isEmpty());
        QCOMPARE(f.service->item(u"recording"_s, f.upper(edited->id()))->data->toObject().value(u"title"_s).toString(),
                 u"One, edited"_s);
    }

    void onlyReadyRecordingsWithoutAHandOverAreSent()
    {
        MeetingProject *transcribing = addRecording(u"Transcribing"_s, u"transcribing"_s);
        // Being in the bin does not make an unfinished recording a candidate when the server has
        // never had it. The next test shows the opposite case, where it was sent before.
        MeetingProject *binnedNew = addRecording(u"Binned, never sent"_s, u"transcribing"_s);
        binnedNew->setDeletedAt(f.clock->now());
        MeetingProject *handedOver = addRecording(u"Handed over"_s);
        // This recording is completed, so its status would let it go; the pending hand-over entry
        // under its id is what holds it back.
        HandoffPending::save({{f.upper(handedOver->id()), HandoffPending::Snap{0, std::nullopt, 0, f.clock->now()}}});
        MeetingProject *ready = addRecording(u"Ready"_s);
        QVERIFY(f.store->save());
        syncDirty();
        QCOMPARE(puts(), QStringList{keyOf(ready->id())});
        Q_UNUSED(transcribing);
    }

    void aBinnedRecordingSentBeforeIsSentAgain()
    {
        MeetingProject *project = addRecording(u"Talk"_s);
        syncDirty();
        // The status is turned back to one that is not sent on its own, so the upload below can
        // only come from the recording being in the bin and known to the server from the first
        // run.
        project->setStatusRaw(u"transcribing"_s);
        project->setDeletedAt(f.clock->now());
        QVERIFY(f.store->save());
        // The change was not reported through noteContextSave(), so a full scan is requested to
        // find it.
        f.engine->setNeedsFullScan(true);
        syncDirty();
        QCOMPARE(puts(), QStringList{keyOf(project->id())});
    }

    void aNetworkFailureEndsThePushAndTheNextRunSendsTheRest()
    {
        for (int at = 0; at < 5; ++at)
            addRecording(u"Talk %1"_s.arg(at));
        // The third upload fails and the push stops there: three attempts, two stored hashes, and
        // the fourth and fifth recordings are not tried. The next run sends the failed one and
        // those two, again three requests, which brings the hashes to five.
        f.service->failAt(Route::put, 3, test::FakeResponse::json(503, QJsonObject()));
        syncDirty();
        QCOMPARE(puts().size(), 3);
        QCOMPARE(f.savedState().hashes.size(), 2);
        QVERIFY(f.engine->lastError().has_value());
        // Moves any waiting time after the failure into the past, so the next run can start
        // without waiting for it.
        f.engine->setRetryAfter(Date::distantPast());
        syncDirty();
        QCOMPARE(puts().size(), 3);
        QCOMPARE(f.savedState().hashes.size(), 5);
    }

    void aCategoryIsSentWithItsLastLocalSave()
    {
        CourseCategory *category = f.store->insert(std::make_unique<CourseCategory>(u"Physics"_s, 0));
        QVERIFY(f.store->save());
        // The save is noted one hour after the category was made and the run follows a minute
        // later. The three moments differ, so the date sent can be told apart: it has to be the
        // 3600 s mark, neither the creation nor the 3660 s of the run.
        f.clock->advance(Milliseconds(3600 * 1000));
        const Date savedAt = f.clock->now();
        f.engine->noteContextSave(
            LibrarySave{f.store.get(), {RecordIdentity{RecordIdentity::Kind::category, category->id()}}, {}}, *f.store,
            false);
        f.clock->advance(Milliseconds(60 * 1000));
        syncDirty();
        QCOMPARE(readSyncPayloadDate(putBody(u"category/"_s + f.upper(category->id())).value(u"modified_at"_s)),
                 std::optional(savedAt));
    }

    void aRecordingRefusedAsTooLargeIsNotSentAgainAndIsNamed()
    {
        addRecording(u"Huge"_s);
        addRecording(u"Huge too"_s);
        // Unlike the 503 above, a 413 concerns the one item, so the push goes on and the second
        // recording is tried as well. Both refusals are counted in the message.
        f.service->failAt(Route::put, 1, test::FakeResponse::json(413, QJsonObject()));
        f.service->failAt(Route::put, 2, test::FakeResponse::json(413, QJsonObject()));
        syncDirty();
        QCOMPARE(puts().size(), 2);
        QCOMPARE(f.engine->lastError(), std::optional(SyncRun::tooLargeText(2)));
        // Even a full scan does not offer the two again while their content is unchanged, so a
        // large recording is not uploaded in vain on each run.
        f.engine->setNeedsFullScan(true);
        syncDirty();
        QVERIFY(puts().isEmpty());
    }

    void anEventMarkOnceSetIsSentClearedAndStaysACandidate()
    {
        EventsState::shared().setDone(u"event-1"_s, true);
        EventsState::shared().hide(u"event-1"_s, true);
        syncDirty();
        QCOMPARE(puts().size(), 1);
        const QString key = puts().first();
        QJsonObject data = putBody(key).value(u"data"_s).toObject();
        QCOMPARE(data.value(u"done"_s), QJsonValue(true));
        QCOMPARE(data.value(u"hidden"_s), QJsonValue(true));
        // Taking both marks back leaves nothing set for the event, but the server still holds the
        // old marks, so the cleared state has to be sent as an ordinary item.
        EventsState::shared().setDone(u"event-1"_s, false);
        EventsState::shared().hide(u"event-1"_s, false);
        syncDirty();
        QCOMPARE(puts(), QStringList{key});
        data = putBody(key).value(u"data"_s).toObject();
        QCOMPARE(data.value(u"done"_s), QJsonValue(false));
        // A cleared done mark is written as false, while a cleared hidden mark is left out of the
        // data altogether. A reader has to take the missing key as not hidden.
        QVERIFY(!data.contains(u"hidden"_s));
        // The key keeps its hash, so the cleared event still counts as present and no deletion
        // marker follows in the next run.
        QVERIFY(f.savedState().hashes.contains(key));
        syncDirty();
        QVERIFY(puts().isEmpty());
    }

    // Both rows remove the timetable in the same way and differ only in whether the store can be
    // read when the run starts.
    void aTimetableRemovedHereIsMarkedOnlyWhileItsStoreIsLoaded_data()
    {
        QTest::addColumn<bool>("storeFailed");
        QTest::newRow("loaded") << false;
        QTest::newRow("failed to load") << true;
    }
    void aTimetableRemovedHereIsMarkedOnlyWhileItsStoreIsLoaded()
    {
        QFETCH(bool, storeFailed);
        Timetable timetable;
        timetable.id = QUuid::createUuid();
        TimetableStore::shared().save(timetable);
        syncDirty();
        const QString key = u"timetable/"_s + f.upper(timetable.id);
        QCOMPARE(puts(), QStringList{key});
        syncDirty(); // the feed brings the upload back; the cursor moves past it
        TimetableStore::shared().deleteTimetable();
        if (storeFailed) {
            // The stored text is spoiled and loaded again, so the store is empty because it failed
            // and not because the user removed something.
            Settings::standard().setString(TimetableStore::storageKey(f.userID), u"{not json"_s);
            TimetableStore::shared().load(f.userID);
            QVERIFY(TimetableStore::shared().loadFailed());
        }
        syncDirty();
        // With a loaded store the missing timetable means a deletion: the marker goes out and the
        // hash is dropped. With a failed store its absence proves nothing, so nothing is sent and
        // the hash stays; a marker here would delete the timetable on the user's other devices.
        QCOMPARE(puts(), storeFailed ? QStringList() : QStringList{key});
        QCOMPARE(f.savedState().hashes.contains(key), storeFailed);
    }

    void theAppearanceIsSentOnceChosenWithItsChoiceTime()
    {
        std::optional<Date> chosenAt;
        // The choice time is captured by reference, so assigning chosenAt between runs changes
        // what the engine sees without setting the callbacks again.
        f.engine->setAppearance(SyncEngine::Appearance{
            .chosen = [] { return u"ocean"_s; }, .chosenAt = [&chosenAt] { return chosenAt; }, .applyRemote = {}});
        syncDirty();
        QVERIFY(puts().isEmpty()); // never chosen, never exchanged
        chosenAt = f.clock->now().addingTimeInterval(-300);
        f.service->serverDate = f.clock->now().addingTimeInterval(100);
        syncDirty();
        QCOMPARE(puts(), QStringList{u"preference/appearance"_s});
        const std::optional<Date> sent =
            readSyncPayloadDate(putBody(u"preference/appearance"_s).value(u"modified_at"_s));
        // The choice was made at now - 300 by the local clock and the server runs 100 s ahead, so
        // the time sent is about now - 200. Local times are moved to the server's clock before
        // they are sent; the 2 s of slack covers rounding and the time the run takes.
        QVERIFY(sent && qAbs(sent->timeIntervalSince(chosenAt->addingTimeInterval(100))) < 2.0);
        // Exchanged once, the key stays present without a choice here: no marker.
        chosenAt.reset();
        syncDirty();
        QVERIFY(puts().isEmpty());
        QVERIFY(f.savedState().hashes.contains(u"preference/appearance"_s));
    }

    void aFailedReviewSetEndsThatKindOnly()
    {
        QList<QUuid> ids;
        // Only the first set gets progress, so the run has one progress item to send after the
        // sets have failed.
        for (int at = 0; at < 3; ++at)
            ids.append(addReviewSet(u"Set %1"_s.arg(at), at == 0));
        // No category with this id exists here, so its planted hash calls for a deletion marker, a
        // later step of the push than the review sets.
        const QString goneKey = u"category/"_s + f.upper(QUuid::createUuid());
        agreeOnStateFile([&](SyncStateFile &state) {
            state.since = 1;
            state.hashes.insert(goneKey, u"x"_s);
        });
        // The second PUT is the second set, so the third set is not tried. The progress and the
        // category marker still go, because a failure here ends only its own kind.
        f.service->failAt(Route::put, 2, test::FakeResponse::json(500, QJsonObject()));
        syncDirty();
        QStringList sets;
        for (const QString &key : puts()) {
            if (key.startsWith(u"reviewset/"_s))
                sets.append(key);
        }
        QCOMPARE(sets.size(), 2); // the first, and the failed second
        QVERIFY(puts().contains(u"reviewprogress/"_s + f.upper(ids.first()))); // progress still goes
        QVERIFY(puts().contains(goneKey));
        // The run counts as finished and gets its sync time, but the engine stays dirty so that
        // the next run picks up the failed set and the one after it.
        QVERIFY(f.engine->isLocalDirty());
        QVERIFY(f.engine->lastSyncedAt().has_value());
        syncDirty();
        QCOMPARE(puts().size(), 2); // the other two now
    }

    void practiceUnavailableHoldsProgressAndItsMarkersBack()
    {
        // Key storage that cannot be read: a folder where the practice file belongs.
        QVERIFY(QDir().mkpath(*PracticeVault::defaultFolder() + u'/' + PracticeVault::fileName(f.userID)));
        f.review->load(f.userID);
        QVERIFY(f.review->practiceUnavailable());
        // The set and its progress are both new here, but only the set can go: the set does not
        // depend on the practice file.
        const QUuid setID = addReviewSet(u"Set"_s, true);
        // An agreed progress with nothing behind it here would normally get a deletion marker.
        // While practice cannot be read, that absence says nothing, so the key has to survive in
        // the hashes.
        const QString agreedProgress = u"reviewprogress/"_s + f.upper(QUuid::createUuid());
        agreeOnStateFile([&](SyncStateFile &state) {
            state.since = 1;
            state.hashes.insert(agreedProgress, u"x"_s);
        });
        syncDirty();
        QCOMPARE(puts(), QStringList{u"reviewset/"_s + f.upper(setID)});
        QVERIFY(f.savedState().hashes.contains(agreedProgress));
        // Held-back progress is not an error for the user: the run succeeds without a message, and
        // the dirty flag keeps the work for a later run.
        QVERIFY(f.engine->isLocalDirty());
        QVERIFY(f.engine->lastSyncedAt().has_value());
        QCOMPARE(f.engine->lastError(), std::nullopt);
    }

    void aLockedReviewFileEndsTheRunQuietlyUntilItOpens()
    {
        const QString reviewFile = reviewFolderPath() + u"/review-"_s + reviewFileUserPart(f.userID) + u".json"_s;
        QVERIFY(QDir().mkpath(reviewFile)); // a folder in its place cannot be read
        f.review->load(f.userID);
        QVERIFY(f.review->fileLocked());
        addRecording(u"Talk"_s);
        syncDirty();
        // The run stops before its first request, pull included, so nothing is fetched that could
        // not be merged into the unread review file. It also sets neither an error nor a sync
        // time.
        QVERIFY(f.server->requests().isEmpty());
        QCOMPARE(f.engine->lastError(), std::nullopt);
        QCOMPARE(f.engine->lastSyncedAt(), std::nullopt);
        QVERIFY(f.review->fileLocked());
        // Readable again: the next run loads it and goes on.
        QVERIFY(QDir(reviewFile).removeRecursively());
        // No call to load() is needed here: the run itself tries the file again, and with the
        // obstacle gone the recording that was waiting is uploaded.
        syncDirty();
        QVERIFY(!f.review->fileLocked());
        QCOMPARE(puts().size(), 1);
        QVERIFY(f.engine->lastSyncedAt().has_value());
    }

    // Two devices of one user against the one service: device A is the fixture's profile, device B has its own
    // data folder (state file, review file), library and engine.
    void anEditAndADeletionOnOneDeviceReachTheOther()
    {
        tst_sync_push_run_detail::OtherDevice b;
        LibraryStore *storeB = b.store.get();
        // Each lambda switches the data folder before its run, so the two can be called in any
        // order. A direct syncDirty() between them would run A's engine on whichever folder was
        // set last.
        const auto runA = [&] { runOn(f.dataFolder->path(), *f.engine, *f.store); };
        const auto runB = [&] { runOn(b.home.path(), *b.engine, *b.store); };

        MeetingProject *onA = addRecording(u"Talk"_s);
        const QUuid id = onA->id();
        runA();
        QCOMPARE(puts(), QStringList{keyOf(id)});
        runB();
        QVERIFY(storeB->project(id));
        QCOMPARE(storeB->project(id)->title(), u"Talk"_s);
        QVERIFY(puts().isEmpty()); // what arrived is agreed, not sent back

        onA->setTitle(u"Talk, edited"_s);
        QVERIFY(f.store->save());
        f.engine->noteContextSave(
            LibrarySave{f.store.get(), {}, {RecordIdentity{RecordIdentity::Kind::project, id}}}, *f.store, false);
        runA();
        QCOMPARE(puts(), QStringList{keyOf(id)});
        runB();
        QVERIFY(storeB->project(id));
        QCOMPARE(storeB->project(id)->title(), u"Talk, edited"_s);

        // B deletes it forever: its marker is accepted and A's next run removes it.
        storeB->remove(storeB->project(id));
        QVERIFY(storeB->save());
        runB();
        QCOMPARE(puts(), QStringList{keyOf(id)});
        QVERIFY(f.service->item(u"recording"_s, f.upper(id))->deleted);
        // A still has the recording and its hash when the marker arrives. The pull removes both
        // sides of that, so A neither uploads its copy again nor answers with a marker of its own.
        runA();
        QVERIFY(!f.store->project(id));
        QVERIFY(puts().isEmpty()); // and it comes back on neither
        runB();
        QVERIFY(!storeB->project(id));
        QVERIFY(puts().isEmpty());

        // The other way round with a category: made on B, it arrives on A; deleted on A, it leaves B.
        const QUuid categoryID = storeB->insert(std::make_unique<CourseCategory>(u"Physics"_s, 0))->id();
        QVERIFY(storeB->save());
        runB();
        QCOMPARE(puts(), QStringList{u"category/"_s + f.upper(categoryID)});
        runA();
        QVERIFY(f.store->category(categoryID));
        QCOMPARE(f.store->category(categoryID)->name(), u"Physics"_s);
        f.store->remove(f.store->category(categoryID));
        QVERIFY(f.store->save());
        runA();
        QCOMPARE(puts(), QStringList{u"category/"_s + f.upper(categoryID)});
        runB();
        QVERIFY(!storeB->category(categoryID));
        QVERIFY(puts().isEmpty());

        // B's engine is destroyed while the data folder still points at B, and the path goes back
        // to A before b's temporary folders vanish at the end of the test.
        b.engine.reset();
        backHome();
    }

    // What this device uploads, it can read back: recordings of every sort (each blob, a folder, the bin, a
    // failure, an import, Chinese text, fractions of seconds) go up and come down on a second device alike, and no
    // item on the server fails to read. A recording whose time the library does not know, or that lies past what a
    // date may be written as, is not written at all rather than sent unreadable.
    void theProgramReadsBackEveryRecordingItUploads()
    {
        tst_sync_push_run_detail::OtherDevice b;

        const QUuid folder = f.store->insert(std::make_unique<CourseCategory>(u"热力学"_s, 0))->id();
        // The fraction .375 has an exact binary form, as do the other fractions used below, so a
        // difference after the round trip comes from the writing or reading of dates and not from
        // the literal.
        const Date at = Date::fromUnixSeconds(1778241600.375);
        QList<MeetingProject *> made;
        const auto recording = [&](const QString &title, SourceKind kind, const QString &status) {
            auto project = std::make_unique<MeetingProject>(title, kind);
            project->setStatusRaw(status);
            // The size is read before the new recording is appended: the first is created at the
            // base time, the second 3600.25 s earlier, the third 7200.5 s earlier. No two share a
            // creation time.
            project->setCreatedAt(at.addingTimeInterval(-3600.25 * made.size()));
            project->setUpdatedAt(at);
            made.append(f.store->insert(std::move(project)));
            return made.last();
        };
        MeetingProject *lecture = recording(u"第7讲 · Heat engines"_s, SourceKind::recording, u"completed"_s);
        lecture->setTranscript({TranscriptSegment{.id = 0, .start = 0.0, .end = 4.5, .text = u"熵总是增加。"_s},
                                TranscriptSegment{.id = 1, .start = 4.5, .end = 9.25, .text = u"So \"Q/T\" grows."_s}});
        MeetingSummary summary;
        summary.overview = u"Entropy and the second law."_s;
        summary.terms.append(GlossaryTerm{u"entropy"_s, u"熵"_s, u"disorder"_s});
        lecture->setSummary(summary);
        lecture->setSummaryGeneratedAt(at.addingTimeInterval(0.5));
        ChatConversation conversation;
        conversation.turns = {ChatTurn{.role = ChatTurn::Role::user, .content = u"Why?"_s},
                              ChatTurn{.role = ChatTurn::Role::assistant, .content = u"Because *heat*."_s}};
        lecture->setConversations({conversation});
        TranslationSegment translated;
        translated.segmentID = 1;
        translated.language = u"zh-Hans"_s;
        translated.text = u"所以 Q/T 增大。"_s;
        translated.createdAt = at;
        lecture->setTranslations({translated});
        lecture->setTranslationEnabled(true);
        lecture->setNotesDocData(test::SyncApplyFixture::notes({u"Ask about Carnot."_s, u"第二段"_s}));
        lecture->setCategoryID(folder);
        lecture->setDurationSeconds(3600.125);
        lecture->setCardSummary(u"Entropy grows."_s);
        lecture->refreshSearchText();
        MeetingProject *imported = recording(u"讲义 第3章"_s, SourceKind::pdf, u"completed"_s);
        imported->setSourceFileName(u"讲义/第3章 (v2).pdf"_s);
        imported->setTranscript({TranscriptSegment{.id = 0, .start = 0.0, .end = 0.0, .text = u"第一页"_s}});
        imported->setSuggestedCategoryID(folder);
        MeetingProject *failed = recording(u"Seminar"_s, SourceKind::recording, u"failed"_s);
        failed->setErrorMessage(u"The upload failed (500)."_s);
        failed->setStatusMessage(u"Stopped"_s);
        failed->setSummarySkipReason(u"This recording was not saved."_s);
        // Still in progress, but unlike a transcribing recording it already has its transcript,
        // and it is expected on the server like the finished ones.
        MeetingProject *analyzing = recording(u"Lab"_s, SourceKind::recording, u"analyzing"_s);
        analyzing->setTranscript({TranscriptSegment{.id = 0, .start = 1.0, .end = 2.0, .text = u"Pipette."_s}});
        MeetingProject *binned = recording(u"Old talk"_s, SourceKind::recording, u"completed"_s);
        binned->setDeletedAt(at.addingTimeInterval(-0.75));
        binned->setIsAutoTitle(true);
        MeetingProject *undated = recording(u"Undated"_s, SourceKind::recording, u"completed"_s);
        // A date that is not a number stands for a time the library does not know. It has no
        // written form, so the recording must be held back.
        undated->setCreatedAt(Date::fromReferenceSeconds(qQNaN()));
        MeetingProject *farOff = recording(u"Far off"_s, SourceKind::recording, u"completed"_s);
        // 1e12 seconds is more than 31,000 years after the reference date, beyond the four-digit
        // years of an ordinary ISO date.
        farOff->setUpdatedAt(Date::fromReferenceSeconds(1e12));
        QVERIFY(f.store->save());

        runOn(f.dataFolder->path(), *f.engine, *f.store);
        // The two recordings that cannot be written are passed over without an error and without
        // stopping the others.
        QCOMPARE(f.engine->lastError(), std::nullopt);
        // Capturing starts after A's run, so the lines checked are those of B reading the items.
        const test::LogCapture log;
        runOn(b.home.path(), *b.engine, *b.store);
        QCOMPARE(log.lines().filter(u"could not be decoded"_s), QStringList());
        for (MeetingProject *here : std::as_const(made)) {
            const std::optional<test::FakeSyncService::Stored> stored = f.service->item(u"recording"_s, f.upper(here->id()));
            const bool writable = here != undated && here != farOff;
            // Checks both directions: a writable recording must be on the server, and the undated
            // and far-off ones must not be there at all.
            QCOMPARE(stored.has_value(), writable);
            if (!writable)
                continue;
            QVERIFY2(RecordingPayload::fromJson(f.bytes(stored->data->toObject())), qPrintable(here->title()));
            MeetingProject *there = b.store->project(here->id());
            QVERIFY2(there, qPrintable(here->title()));
            // The hash is worked out afresh from each library's own recording, so it compares what
            // B stored and not merely what was transferred.
            QCOMPARE(contentHashOfRecording(RecordingPayload(*there, false)),
                     contentHashOfRecording(RecordingPayload(*here, false)));
        }
        // These two are compared value by value as well, so a loss that left the hashes equal
        // would still show.
        QCOMPARE(b.store->project(lecture->id())->transcript(), lecture->transcript());
        QCOMPARE(b.store->project(lecture->id())->conversations(), lecture->conversations());

        b.engine.reset();
        backHome();
    }

    void aKeyWithoutAKindIsDroppedWithoutARequest()
    {
        agreeOnStateFile([](SyncStateFile &state) {
            // The key has no slash and so names no kind to send a marker for. It is removed from
            // the hashes, or it would come up again in each later run.
            state.since = 1;
            state.hashes.insert(u"noslash"_s, u"x"_s);
        });
        syncDirty();
        QVERIFY(puts().isEmpty());
        QVERIFY(!f.savedState().hashes.contains(u"noslash"_s));
    }

    void noMarkerWhileTheLibraryIsInMemory()
    {
        // A folder where a store file belongs makes the container stand an in-memory library in.
        const QString folder = *LibraryContainer::accountFolder(u"unopenable"_s);
        QDir().mkpath(folder + u"/Pelko.store/inside"_s);
        // The message is expected: Qt Test fails the test if it does not appear, which also
        // confirms that the fallback was taken.
        QTest::ignoreMessage(QtCriticalMsg, QRegularExpression(u"working in memory"_s));
        LibraryContainer::shared().container(u"unopenable"_s);
        QVERIFY(LibraryContainer::storeFailed());
        agreeOnStateFile([](SyncStateFile &state) {
            state.since = 1;
            for (int at = 0; at < 5; ++at)
                state.hashes.insert(u"recording/"_s + test::SyncApplyFixture::upper(QUuid::createUuid()), u"x"_s);
        });
        syncDirty();
        QVERIFY(puts().isEmpty());
        QDir(folder).removeRecursively();
    }

    void aRecordingDeletedForeverIsMarkedWithItsTime_data()
    {
        QTest::addColumn<int>("entry"); // 0 none, 1 automatic, 2 manual
        QTest::newRow("automatic entry") << 1;
        QTest::newRow("manual entry") << 2;
        QTest::newRow("no entry") << 0;
    }
    void aRecordingDeletedForeverIsMarkedWithItsTime()
    {
        QFETCH(int, entry);
        const QUuid id = QUuid::createUuid();
        const Date at = f.clock->now().addingTimeInterval(-600);
        if (entry > 0)
            PendingDelete::mark({id}, f.userID, at, entry == 1);
        agreeOnStateFile([&](SyncStateFile &state) {
            state.since = 1;
            state.hashes.insert(keyOf(id), u"x"_s);
        });
        f.service->serverDate = f.clock->now().addingTimeInterval(100); // the server's clock runs 100 s ahead
        syncDirty();
        QCOMPARE(puts(), QStringList{keyOf(id)});
        const std::optional<Date> sent = readSyncPayloadDate(putBody(keyOf(id)).value(u"modified_at"_s));
        QVERIFY(sent);
        // An automatic entry keeps its own time, now - 600. A manual one is moved to the server's
        // clock, now - 600 + 100 = now - 500. Without an entry the local time of the run is used.
        const Date expected = entry == 1 ? at : entry == 2 ? at.addingTimeInterval(100) : f.clock->now();
        QVERIFY2(qAbs(sent->timeIntervalSince(expected)) < 2.0, qPrintable(sent->toDateTime().toString()));
        // Once the marker is accepted, both traces go: the hash, so that no second marker follows,
        // and the pending entry, which has done its work.
        QVERIFY(!f.savedState().hashes.contains(keyOf(id)));
        QVERIFY(!PendingDelete::entry(id, f.userID));
    }

    void aConflictOnACategoryMarkerAppliesTheServersCategory()
    {
        const QUuid id = QUuid::createUuid();
        const QString key = u"category/"_s + f.upper(id);
        CategoryPayload server;
        server.name = u"Chemistry"_s;
        const QJsonValue data = QJsonDocument::fromJson(f.bytes(server.toJson())).object();
        f.service->store(u"category"_s, f.upper(id), data, f.clock->now());
        // The cursor is placed at the item's own revision, so the pull has nothing new to bring.
        // The category can then only reach the library through the answer to the marker.
        const qint64 since = f.service->revision();
        agreeOnStateFile([&](SyncStateFile &state) {
            state.since = since;
            state.hashes.insert(key, u"x"_s);
        });
        f.engine->noteChanges({key}, f.clock->now(), false, false);
        f.service->conflictOn(key);
        syncDirty();
        QCOMPARE(puts(), QStringList{key});
        QVERIFY(f.store->category(id));
        QCOMPARE(f.store->category(id)->name(), u"Chemistry"_s);
        // The local change is given up along with the marker: its time is cleared and the agreed
        // hash becomes that of the server's content, so the next run sees nothing to send.
        QCOMPARE(f.engine->changeTime(key), std::nullopt);
        QCOMPARE(f.savedState().hashes.value(key), *contentHashOfCategory(server));
    }

    void aConflictOnARecordingMarkerFollowsThePendingDelete_data()
    {
        QTest::addColumn<QString>("server"); // deleted, binned, live
        QTest::addColumn<bool>("automatic");
        QTest::addColumn<int>("puts");
        QTest::addColumn<bool>("entryLeft");
        QTest::newRow("deleted on the server") << u"deleted"_s << false << 1 << false;
        QTest::newRow("binned, manual delete") << u"binned"_s << false << 4 << true;
        QTest::newRow("live copy") << u"live"_s << false << 1 << false;
        QTest::newRow("binned, automatic delete") << u"binned"_s << true << 1 << false;
    }
    void aConflictOnARecordingMarkerFollowsThePendingDelete()
    {
        QFETCH(QString, server);
        QFETCH(bool, automatic);
        QFETCH(int, puts);
        QFETCH(bool, entryLeft);
        const QUuid id = QUuid::createUuid();
        const QString key = keyOf(id);
        const Date at = f.clock->now().addingTimeInterval(-600);
        PendingDelete::mark({id}, f.userID, at, automatic);
        RecordingPayload copy = f.serverCopy(u"Talk"_s);
        if (server == u"binned"_s)
            copy.deletedAt = at.addingTimeInterval(-60);
        f.service->store(u"recording"_s, f.upper(id), f.json(copy), at.addingTimeInterval(-30),
                         server == u"deleted"_s);
        const qint64 since = f.service->revision();
        agreeOnStateFile([&](SyncStateFile &state) {
            state.since = since;
            state.hashes.insert(key, u"x"_s);
        });
        // Ten conflicts are more than the run uses up, so the number of PUTs shows the run's own
        // limit: four attempts for a binned copy with a manual delete, one in the other rows.
        f.service->conflictOn(key, 10);
        syncDirty();
        // The column variable hides the method of the same name, hence this->.
        QCOMPARE(this->puts().size(), puts);
        QCOMPARE(PendingDelete::entry(id, f.userID).has_value(), entryLeft);
        // After the last attempt the pending entry and the dirty flag both stay, so the deletion
        // is taken up again in a later run instead of being lost.
        if (puts > 1) {
            const std::optional<Date> last =
                readSyncPayloadDate(f.server->requests().last().json().toObject().value(u"modified_at"_s));
            QVERIFY(last);
            QVERIFY(f.engine->isLocalDirty());
        }
        // A live copy wins over the deletion, and a binned one wins over an automatic deletion:
        // the server's recording is put back into the library and the entry is dropped.
        if (server == u"live"_s || (server == u"binned"_s && automatic))
            QVERIFY(f.store->project(id)); // the recording comes back
        QCOMPARE(f.engine->lastError(), std::nullopt);
    }

    void anOfflineMarkerEndsTheRunOnlyForLibraryKinds_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("ends");
        QTest::newRow("review set") << u"reviewset"_s << false;
        QTest::newRow("category") << u"category"_s << true;
    }
    void anOfflineMarkerEndsTheRunOnlyForLibraryKinds()
    {
        QFETCH(QString, kind);
        QFETCH(bool, ends);
        const QString key = kind + u'/' + f.upper(QUuid::createUuid());
        agreeOnStateFile([&](SyncStateFile &state) {
            state.since = 1;
            state.hashes.insert(key, u"x"_s);
        });
        // The network layer sends a request again once when its connection drops: both attempts fail.
        f.service->failAt(Route::put, 1, test::FakeResponse::dropped());
        f.service->failAt(Route::put, 2, test::FakeResponse::dropped());
        syncDirty();
        QVERIFY(!puts().isEmpty());
        for (const QString &sent : puts())
            QCOMPARE(sent, key);
        // In both rows the marker was not accepted, so its hash has to stay; without it the next
        // run would not know that a deletion is still to be sent.
        QVERIFY(f.savedState().hashes.contains(key));
        // For a library kind the lost connection ends the run with a message and no sync time. For
        // a review kind the run still completes, and only the dirty flag tells that something is
        // left.
        if (ends) {
            QCOMPARE(f.engine->lastError(), std::optional(u"You\u2019re offline."_s));
            QCOMPARE(f.engine->lastSyncedAt(), std::nullopt);
        } else {
            QVERIFY(f.engine->isLocalDirty());
            QVERIFY(f.engine->lastSyncedAt().has_value());
            QCOMPARE(f.engine->lastError(), std::nullopt);
        }
    }
};

PELKO_TEST(SyncPushRunTest)

#include "tst_sync_push_run.moc"

// The sync client's calls against the fake maker's server and the engine's uploads: what goes on the wire, what
// a success, a refusal as too large and a conflict leave in the run's state, the check that the run still belongs
// to the signed-in user, the filter of recordings worth uploading, the notes a recording keeps, and item keys.
#include "review/review_progress.h"
#include "review/review_set.h"
#include "support/fake_server.h"
#include "support/hang_limit.h"
#include "support/test_registry.h"
#include "sync/category_payload.h"
#include "sync/content_hashes.h"
#include "sync/event_mark_payload.h"
#include "sync/recording_payload.h"
#include "sync/sync_payload_coder.h"
#include "sync/sync_run.h"
#include "sync/sync_wire.h"
#include "sync/synced_notes.h"
#include "sync_apply_fixture.h"

#include <QCoroTask>
#include <QJsonArray>
#include <QTest>

using namespace pelko;
using namespace Qt::StringLiterals;

// Uploads run against a fake server and write into the fixture's state, so a test reads the
// outcome in three places: the requests the server recorded, f.state with its hashes and trashed
// flags, and the engine's change times. init and cleanup rebuild both the fixture and the server
// around a test, so routes and recorded requests don't carry over. The static helpers turn a
// coroutine into plain flags that a test slot can check.
class SyncPushTest : public QObject
{
    Q_OBJECT
    test::SyncApplyFixture f;
    // Created in init and dropped in cleanup; api() and target() dereference it, so neither may be
    // called outside that span.
    std::unique_ptr<test::FakeServer> server;

    // Reads the base URL at the time of the call, because the server is a new object for each
    // test.
    SyncAPI api() const { return SyncAPI(server->baseUrl().toString()); }
    // Hands the engine pointers to the fixture's own state and store, not copies. That is why
    // f.state shows an upload's effects right after it ends, and why an upload must be over before
    // cleanup.
    SyncEngine::PushTarget target() { return SyncEngine::PushTarget{api(), u"tok"_s, &f.state, f.store.get()}; }
    // Runs the upload to its end (it may end before its first wait); sets `failed` when it threw, and `cancelled`
    // when that was the run's cancellation.
    static QCoro::Task<> runUpload(QCoro::Task<> upload, bool &done, bool &failed, bool &cancelled)
    {
        // The flags are references into the caller's frame, so the caller has to stay alive until
        // done is set.
        try {
            co_await std::move(upload);
        } catch (const SyncRunError &error) {
            failed = true;
            cancelled = error.kind() == SyncRunError::Kind::cancelled;
        } catch (...) {
            // Other exceptions count as failures but leave cancelled false, which lets a test tell
            // a cancelled run from an ordinary error.
            failed = true;
        }
        // Set last and outside the try, so both outcomes reach it and the other two flags are
        // final once a waiter sees it.
        done = true;
    }
    // Tells whether the upload threw. A refusal with 413 or a conflict with 409 is handled inside
    // the engine and gives false here, so those tests must look at the state as well.
    static bool fails(QCoro::Task<> upload, bool *cancelled = nullptr)
    {
        bool done = false;
        bool failed = false;
        bool wasCancelled = false;
        // The task stays in a named local while the event loop runs, so the coroutine is still
        // owned when the network reply resumes it.
        QCoro::Task<> running = runUpload(std::move(upload), done, failed, wasCancelled);
        // The macro runs the event loop until done is set, and on a timeout it executes a bare
        // return. That wouldn't compile in a function returning bool, so it sits in a lambda
        // returning void.
        [&] { QTRY_VERIFY_WITH_TIMEOUT(done, test::kHangLimitMs); }();
        if (cancelled)
            *cancelled = wasCancelled;
        return failed;
    }
    // Has no catch of its own: done becomes true only if tryPush itself swallows the upload's
    // exception and turns it into a bool.
    static QCoro::Task<> runTryPush(SyncEngine &engine, QCoro::Task<> upload, bool &done, bool &pushed)
    {
        QCoro::Task<bool> trying = engine.tryPush(std::move(upload));
        pushed = co_await std::move(trying);
        done = true;
    }

private Q_SLOTS:
    void init()
    {
        f.setUp();
        // Ties the run to the fixture's user. Uploads compare this with the stored session, and
        // anUploadAfterAUserSwitch breaks the match on purpose.
        f.engine->setRunUserID(f.userID);
        server = std::make_unique<test::FakeServer>();
        QVERIFY(server->start());
    }
    void cleanup()
    {
        server.reset();
        f.tearDown();
    }

    void theClientsCalls()
    {
        server->route("POST", u"/v1/sync/fetch"_s, test::FakeResponse::json(200, QJsonObject{{u"items"_s, QJsonArray()}}));
        QStringList ids;
        // Sixty ids, ten more than one fetch request carries.
        for (int i = 0; i < 60; ++i)
            ids.append(QString::number(i));
        QVERIFY(QCoro::waitFor(api().fetch(u"tok"_s, u"recording"_s, ids)).value);
        QVERIFY(QCoro::waitFor(api().fetch(u"tok"_s, u"recording"_s, {})).value);
        const QList<test::RecordedRequest> fetches = server->requests("POST", u"/v1/sync/fetch"_s);
        QCOMPARE(fetches.size(), 2);
        // One call makes one request with the first 50 ids, here "0" to "49". The other ten are
        // not sent by a second request, so a caller with more ids has to split them.
        QCOMPARE(fetches.at(0).json().toObject().value(u"items"_s).toArray().size(), 50);
        QCOMPARE(fetches.at(0).json()[u"items"_s][49][u"id"_s].toString(), u"49"_s);
        // An empty id list still goes out as a request with an empty array.
        QCOMPARE(fetches.at(1).body, QByteArray(R"({"items":[]})"));

        server->route("GET", u"/v1/sync/changes"_s,
                      test::FakeResponse::json(200, QJsonObject{{u"items"_s, QJsonArray()}, {u"next"_s, 7}, {u"more"_s, false}}));
        // The cursor is larger than 32 bits can hold, so narrowing it anywhere on the way to the
        // query string would change the digits compared below.
        const SyncAPI::Result<SyncAPI::Page> page = QCoro::waitFor(api().changes(u"tok"_s, 1234567890123));
        QVERIFY(page.value && page.value->next == 7);
        QCOMPARE(server->requests("GET", u"/v1/sync/changes"_s).first().target,
                 QByteArray("/v1/sync/changes?since=1234567890123"));

        // The index answer pairs this valid row with one whose kind is a number and whose id is
        // absent. The bad row fails the whole answer instead of being skipped, so a partial index
        // can't pass for a complete one.
        const QJsonObject row{{u"kind"_s, u"recording"_s}, {u"id"_s, u"A"_s}};
        server->route("GET", u"/v1/sync/index"_s,
                      test::FakeResponse::json(200, QJsonObject{{u"items"_s, QJsonArray{row, QJsonObject{{u"kind"_s, 3}}}}}));
        const SyncAPI::Result<QList<SyncAPI::IndexItem>> index = QCoro::waitFor(api().index(u"tok"_s));
        QVERIFY(!index.value);
        QCOMPARE(std::get<AccountError>(index.value.error()).kind(), AccountError::unexpected);
    }

    void aDeletionPut()
    {
        const QString id = f.upper(QUuid::createUuid());
        const QString path = u"/v1/sync/items/reviewset/"_s + id;
        server->routeSequence("PUT", path, {test::FakeResponse::json(200, QJsonObject()),
                                            test::FakeResponse::json(200, QJsonObject{{u"rev"_s, 17}})});
        const Date at = f.clock->now();
        // An answer without a rev reads as revision 0 and still counts as success; the second
        // answer supplies 17.
        QCOMPARE(*QCoro::waitFor(api().put(u"tok"_s, u"reviewset"_s, id, at, true, std::nullopt)).value, 0);
        QCOMPARE(*QCoro::waitFor(api().put(u"tok"_s, u"reviewset"_s, id, at, true, std::nullopt)).value, 17);
        const QJsonObject body = server->requests("PUT", path).first().json().toObject();
        // QJsonObject returns its keys sorted, hence this order. With no payload given, there is
        // no data member at all, not even a null one.
        QCOMPARE(body.keys(), (QStringList{u"deleted"_s, u"modified_at"_s}));
        QCOMPARE(body.value(u"modified_at"_s).toString(), syncPayloadDateText(at));

        // A key from a damaged state file stays one path segment.
        (void)QCoro::waitFor(api().put(u"tok"_s, u"recording"_s, u"../../me"_s, at, true, std::nullopt));
        // Unescaped, the dots would resolve to /v1/sync/me and leave the items path. No route is
        // set for this request, so its result is ignored and the recorded target is what counts.
        QCOMPARE(server->requests().last().target, QByteArray("/v1/sync/items/recording/..%2F..%2Fme"));
    }

    void whatTheUploadsSend()
    {
        server->route("PUT", u"/v1/sync/items/preference/appearance"_s, test::FakeResponse::json(200, QJsonObject()));
        const QString eventKey = u"deadline|Physics|2026-05-01"_s;
        const QString markID = sha256Hex(eventKey);
        server->route("PUT", u"/v1/sync/items/eventmark/"_s + markID, test::FakeResponse::json(200, QJsonObject()));

        const EventMarkPayload mark = EventMarkPayload::ofEvent(eventKey, true, false);
        const QString markKey = u"eventmark/"_s + markID;
        QVERIFY(!fails(f.engine->pushEventMark(eventKey, mark, contentHashOfEventMark(mark), markKey, target())));
        const test::RecordedRequest sent = server->requests().last();
        // The event key holds separators and free text, so the path carries its 40-character hash
        // and the readable key travels in the data as eventID.
        QCOMPARE(sent.path.section(u'/', -1).size(), 40);
        QCOMPARE(sent.json()[u"data"_s][u"eventID"_s].toString(), eventKey);
        // No change time: the current time.
        QCOMPARE(sent.json()[u"modified_at"_s].toString(), syncPayloadDateText(f.clock->now()));
        // A successful upload stores the fingerprint under the item key; later passes compare
        // against it to find what changed.
        QCOMPARE(f.state.hashes.value(markKey), *contentHashOfEventMark(mark));

        const AppearancePreference appearance{1, u"PelkoBlue"_s};
        QVERIFY(!fails(f.engine->pushAppearance(appearance, contentHashOfAppearance(appearance),
                                                u"preference/appearance"_s, target())));
        QCOMPARE(server->requests().last().path, u"/v1/sync/items/preference/appearance"_s);
    }

    void aRecordingUploadRecordsItsBinState()
    {
        const QUuid id = QUuid::createUuid();
        const QString key = u"recording/"_s + f.upper(id);
        server->route("PUT", u"/v1/sync/items/"_s + key, test::FakeResponse::json(200, QJsonObject{{u"rev"_s, 3}}));
        RecordingPayload payload;
        payload.title = u"Lecture"_s;
        payload.statusRaw = u"completed"_s;
        // Filled in so that the check on the sent JSON below proves these fields are left out of
        // the upload.
        payload.local = RecordingPayload::LocalFields{};
        // Gives the recording a change time first; otherwise its absence after the upload would
        // prove nothing.
        f.engine->noteChanges({key}, f.clock->now(), false, false);

        QVERIFY(!fails(f.engine->pushRecording(id, payload, contentHashOfRecording(payload), key, target())));
        // The default is true, so a missing entry would fail here too: an upload outside the bin
        // has to write an explicit false.
        QCOMPARE(f.state.trashed.value(key, true), false);
        QVERIFY(f.state.trashed.contains(key));
        QVERIFY(!f.engine->changeTimes().contains(key));
        QVERIFY(!server->requests().last().json()[u"data"_s].toObject().contains(u"local"_s));

        // A recording in the bin is still uploaded with its payload, unlike a deletion put; the
        // date turns its trashed entry to true.
        payload.deletedAt = f.clock->now();
        QVERIFY(!fails(f.engine->pushRecording(id, payload, contentHashOfRecording(payload), key, target())));
        QCOMPARE(f.state.trashed.value(key), true);
        QCOMPARE(f.state.hashes.value(key), *contentHashOfRecording(payload));
    }

    // Refused as too large: the change time stays, and the unchanged item is not offered again.
    void anUploadTooLarge()
    {
        const QUuid id = QUuid::createUuid();
        const QString key = u"recording/"_s + f.upper(id);
        server->route("PUT", u"/v1/sync/items/"_s + key, test::FakeResponse::json(413, QJsonObject()));
        RecordingPayload payload;
        payload.title = u"Very long lecture"_s;
        payload.statusRaw = u"completed"_s;
        f.engine->noteChanges({key}, f.clock->now(), false, false);
        const QList<SyncEngine::PushCandidate> candidates{{key, id, payload}};
        // With no known hashes, the candidate counts as changed, and its fingerprint is what the
        // refused upload will store.
        const QList<SyncEngine::ChangedRecording> changed = SyncEngine::changedRecordingPayloadsNow(candidates, {});
        QCOMPARE(changed.size(), 1);
        QCOMPARE(changed.first().fingerprint.size(), 64);

        QVERIFY(!fails(f.engine->pushRecording(id, payload, changed.first().fingerprint, key, target())));
        QVERIFY(f.engine->changeTimes().contains(key));
        QVERIFY(f.engine->tooLargeKeys().contains(key));
        // The fingerprint is stored although the server refused the item. This is what keeps the
        // unchanged recording out of the next list, while the change time and the too-large key
        // still mark it as not uploaded.
        QCOMPARE(f.state.hashes.value(key), changed.first().fingerprint);
        QVERIFY(!f.state.trashed.contains(key));
        QVERIFY(QCoro::waitFor(SyncEngine::changedRecordingPayloads(candidates, f.state.hashes)).isEmpty());

        payload.title = u"Shorter lecture"_s;
        // A new title gives a new fingerprint, which no longer matches the stored one, so the
        // earlier refusal doesn't block the shorter version.
        QCOMPARE(SyncEngine::changedRecordingPayloadsNow({{key, id, payload}}, f.state.hashes).size(), 1);
    }

    // The server's copy of review progress is merged only when it reads as progress of a set, and only by the
    // review-progress upload.
    void aReviewProgressConflict_data()
    {
        QTest::addColumn<bool>("byCategoryUpload");
        QTest::addColumn<bool>("deleted");
        QTest::addColumn<bool>("uuidID");
        QTest::addColumn<QByteArray>("data");
        QTest::addColumn<bool>("merged");
        // The smallest data that reads as progress: no cards and no position. The missing position
        // is what later separates a merge from a replacement.
        const QByteArray progress = QJsonDocument(QJsonObject{{u"cards"_s, QJsonObject()}}).toJson(QJsonDocument::Compact);
        QTest::newRow("progress of a set") << false << false << true << progress << true;
        QTest::newRow("deleted") << false << true << true << progress << false;
        QTest::newRow("id not a UUID") << false << false << false << progress << false;
        QTest::newRow("no data") << false << false << true << QByteArray() << false;
        QTest::newRow("undecodable data") << false << false << true << QByteArray("[1,2") << false;
        QTest::newRow("answering a folder upload") << true << false << true << progress << false;
    }
    void aReviewProgressConflict()
    {
        QFETCH(bool, byCategoryUpload);
        QFETCH(bool, deleted);
        QFETCH(bool, uuidID);
        QFETCH(QByteArray, data);
        QFETCH(bool, merged);
        const QUuid setID = QUuid::createUuid();
        const QString key = u"reviewprogress/"_s + f.upper(setID);
        ReviewProgress local;
        // The server's copy has no position, so card-1 survives a merge and disappears when the
        // server's copy replaces the local one.
        local.position = ReviewPosition{u"card-1"_s, std::nullopt, std::nullopt};
        (void)f.review->replaceProgress(local, setID);
        QJsonObject serverItem{{u"kind"_s, u"reviewprogress"_s}, {u"id"_s, uuidID ? f.upper(setID) : u"abc"_s},
                               {u"rev"_s, 9}, {u"deleted"_s, deleted}, {u"modified_at"_s, u"2026-01-01T00:00:00Z"_s}};
        if (!data.isEmpty()) {
            const QJsonDocument document = QJsonDocument::fromJson(data);
            // Text that doesn't parse, such as "[1,2", is sent as a JSON string, so the response
            // itself stays valid JSON and only the item's data is unreadable.
            serverItem.insert(u"data"_s, document.isNull() ? QJsonValue(QString::fromLatin1(data))
                                                           : document.isObject() ? QJsonValue(document.object())
                                                                                 : QJsonValue(document.array()));
        }
        const QJsonObject conflict{{u"item"_s, serverItem}};
        server->route("PUT", u"/v1/sync/items/"_s + key, test::FakeResponse::json(409, conflict));
        const QUuid folderID = QUuid::createUuid();
        // Both uploads get the same conflict, so a folder upload can be answered with an item of
        // another kind.
        server->route("PUT", u"/v1/sync/items/category/"_s + f.upper(folderID), test::FakeResponse::json(409, conflict));

        if (byCategoryUpload) {
            CategoryPayload folder;
            folder.name = u"Physics"_s;
            QVERIFY(!fails(f.engine->pushCategory(folderID, folder, contentHashOfCategory(folder),
                                                  u"category/"_s + f.upper(folderID), target())));
            // Applied as the server's answer: its progress replaces the local one instead of merging with it.
            QCOMPARE(f.review->progress().value(setID).position, std::nullopt);
            return;
        }
        QVERIFY(!fails(f.engine->pushReviewProgress(setID, local, contentHashOfReviewProgress(local), key, target())));
        // A merge leaves both a change time and a hash under the key; the other outcomes leave
        // neither.
        QCOMPARE(f.engine->changeTime(key).has_value(), merged);
        QCOMPARE(f.state.hashes.contains(key), merged);
        if (merged)
            QCOMPARE(f.review->progress().value(setID).position, local.position);
        // A deletion on the server removes the local progress, whereas an unusable id or
        // unreadable data leaves it in place.
        if (deleted)
            QVERIFY(!f.review->progress().contains(setID));
        else
            QVERIFY(f.review->progress().contains(setID));
    }

    // Another user signed in meanwhile: nothing is sent.
    void anUploadAfterAUserSwitch()
    {
        // The route would answer with success, so the empty request list at the end shows that the
        // user check stopped the uploads, not a missing route.
        server->route("PUT", u"/v1/sync/items/preference/appearance"_s, test::FakeResponse::json(200, QJsonObject()));
        test::SyncEngineFixture::storeSession(u"someone-else"_s, u"tok-2"_s);
        // Cleared before the uploads, so the dirty mark found at the end must come from the
        // refused attempts.
        f.engine->setLocalDirty(false);
        const AppearancePreference appearance{1, u"PelkoBlue"_s};
        bool cancelled = false;
        QVERIFY(fails(f.engine->pushAppearance(appearance, contentHashOfAppearance(appearance),
                                               u"preference/appearance"_s, target()),
                      &cancelled));
        QVERIFY(cancelled);
        bool done = false;
        // Starts as true, so the false checked below has to be written by tryPush.
        bool pushed = true;
        QCoro::Task<> trying = runTryPush(*f.engine,
                                          f.engine->pushAppearance(appearance, contentHashOfAppearance(appearance),
                                                                   u"preference/appearance"_s, target()),
                                          done, pushed);
        QTRY_VERIFY(done);
        QVERIFY(!pushed);
        QVERIFY(f.engine->isLocalDirty());
        QVERIFY(server->requests().isEmpty());
    }

    void mergeSyncedNotes()
    {
        const QByteArray base = f.notes({u"base"_s});
        const QByteArray local = f.notes({u"here"_s});
        const QByteArray remote = f.notes({u"there"_s});
        const QByteArray remoteCopy = remote;
        const std::optional<QString> baseHash = contentHashOfData(base);
        // Both sides are equal, so that text is returned even though it differs from the base. The
        // pelko:: prefix is needed because this slot has the same name and would hide the
        // function.
        QCOMPARE(pelko::mergeSyncedNotes(remote, remoteCopy, baseHash, true), std::optional(remoteCopy));
        // The local notes still match the base hash, so the removal on the other side wins.
        QCOMPARE(pelko::mergeSyncedNotes(base, std::nullopt, baseHash, true), std::nullopt);
        // Here the remote side is the unchanged one, so the local edit stays.
        QCOMPARE(pelko::mergeSyncedNotes(local, base, baseHash, false), std::optional(local));
        // Without a base hash neither side can be shown to be unchanged, so both are kept: one
        // block from each gives the two counted below.
        const std::optional<QByteArray> merged = pelko::mergeSyncedNotes(local, remote, std::nullopt, true);
        QVERIFY(merged && merged != local && merged != remote);
        const std::optional<SummaryDocument> document = SummaryDocument::decode(*merged);
        QVERIFY(document && document->blocks.size() == 2);
    }

    void splitItemKey_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("id");
        QTest::newRow("recording/ABC") << u"recording/ABC"_s << u"recording"_s << u"ABC"_s;
        // The first slash after the kind separates, and later ones belong to the id.
        QTest::newRow("a/b/c") << u"a/b/c"_s << u"a"_s << u"b/c"_s;
        QTest::newRow("a//b") << u"a//b"_s << u"a"_s << u"/b"_s;
        // A leading slash is skipped before the split, so this gives a and b, not an empty kind.
        QTest::newRow("/a/b") << u"/a/b"_s << u"a"_s << u"b"_s;
        // No result without both parts: "/a" has no separator left once its leading slash is
        // skipped, and "a/" has an empty id. The empty kind in these rows is the sign for "no
        // result" that the test checks.
        for (const char *none : {"recording", "/a", "a/", ""})
            QTest::newRow(none) << QString::fromLatin1(none) << QString() << QString();
    }
    void splitItemKey()
    {
        QFETCH(QString, key);
        QFETCH(QString, kind);
        QFETCH(QString, id);
        const auto split = pelko::splitItemKey(key);
        QCOMPARE(split.has_value(), !kind.isEmpty());
        if (split)
            QCOMPARE(*split, std::pair(kind, id));
    }
};

PELKO_TEST(SyncPushTest)

#include "tst_sync_push.moc"

// How a run ends: the failure handling of each kind of error with its back-off, the two completions, the state file
// written at every ending and the remote changes saved last; and the run's small operations (item times in the
// server's frame, the same-user check, the completion of a recording deletion, review keys, id chunks).
#include "account/account_error.h"
#include "support/test_registry.h"
#include "sync/audio_hold.h"
#include "sync/pending_delete.h"
#include "sync/sync_state_file.h"
#include "review/review_json.h"
#include "review/review_store.h"
#include "sync/content_hashes.h"
#include "sync/recording_payload.h"
#include "sync/sync_payload_coder.h"
#include "sync_engine_fixture.h"

#include <QCoreApplication>
#include <QDate>
#include <QDateTime>
#include <QTest>
#include <QTime>
#include <QTimeZone>
#include <numeric>
#include <stdexcept>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

// Each test hands the fixture a step to execute as the body of one run, then reads what the ending
// left on the engine: last error, failure streak, retry time, dirty flags and state file. A step
// ends a run by throwing, by calling one of the two completions, or by just returning.
class SyncRunTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init() { f.setUp(); }
    void cleanup() { f.tearDown(); }

    void serverLimitsBackOffDoublingToFiveMinutes()
    {
        using namespace pelko;
        // 10 seconds doubled per failure: the sixth would be 320 and is capped at 300, and the
        // seventh shows that the cap holds.
        const QList<double> delays{10, 20, 40, 80, 160, 300, 300};
        for (qsizetype i = 0; i < delays.size(); ++i) {
            // With the old wait cleared, the delay read below can only come from this failure.
            f.engine->setRetryAfter(Date::distantPast());
            f.runOnce([](SyncRun &) { throw AccountError(AccountError::serverUnavailable); });
            QCOMPARE(f.engine->failStreak(), i + 1);
            QCOMPARE(f.engine->retryAfter().timeIntervalSince(f.clock->now()), delays.at(i));
        }
        QCOMPARE(f.engine->lastError(), std::optional(AccountError(AccountError::serverUnavailable).description()));

        // A completed push phase starts the count again.
        f.engine->setRetryAfter(Date::distantPast());
        // Both the streak and the wait go back to their starting values, so the next server limit
        // would begin at 10 seconds again.
        f.runOnce([](SyncRun &run) { run.completeAfterPush(); });
        QCOMPARE(f.engine->failStreak(), 0);
        QCOMPARE(f.engine->retryAfter(), Date::distantPast());
    }

    void failuresAreToldApart_data()
    {
        QTest::addColumn<int>("error"); // an AccountError case, or -1 for an undecodable reply
        QTest::addColumn<QString>("text");
        // Account checks expected after two runs: 2 means one for every failed run, 0 means that
        // this kind of error asks for none.
        QTest::addColumn<int>("checks");
        QTest::newRow("unauthorized") << int(pelko::AccountError::unauthorized)
                                      << pelko::AccountError(pelko::AccountError::unauthorized).description() << 2;
        QTest::newRow("banned") << int(pelko::AccountError::accountBanned)
                                << pelko::AccountError(pelko::AccountError::accountBanned).description() << 2;
        QTest::newRow("offline") << int(pelko::AccountError::offline) << u"You’re offline."_s << 0;
        QTest::newRow("undecodable") << -1 << u"Sync didn’t finish. It’ll retry automatically."_s << 0;
    }
    void failuresAreToldApart()
    {
        using namespace pelko;
        QFETCH(int, error);
        QFETCH(QString, text);
        QFETCH(int, checks);
        // Created before the runs so that it sees every check they post.
        test::AccountCheckCounter posted;
        f.engine->setFailStreak(2);
        // One second in the past: a wait that is over, yet different from distantPast, so both a
        // new back-off and a reset would be noticed below.
        const Date retry = f.clock->now().addingTimeInterval(-1);
        for (int run = 0; run < 2; ++run) {
            f.engine->setRetryAfter(retry);
            // Lowered before every run, so the flags found raised afterwards were raised by this
            // failure.
            f.engine->setLocalDirty(false);
            f.engine->setNeedsFullScan(false);
            f.runOnce([error](SyncRun &) {
                if (error < 0)
                    throw SyncRunError::failed(u"the reply does not decode"_s);
                throw AccountError(AccountError::Case(error));
            });
            QVERIFY(f.engine->isLocalDirty());
            QVERIFY(f.engine->needsFullScan());
        }
        // Lets events still queued be delivered before the checks are counted.
        QCoreApplication::processEvents();
        QCOMPARE(f.engine->lastError(), std::optional(text));
        QCOMPARE(posted.count, checks);
        // None of these errors takes part in the back-off: the streak of 2 and the retry time are
        // as they were set.
        QCOMPARE(f.engine->failStreak(), 2);
        QCOMPARE(f.engine->retryAfter(), retry);

        // Whatever else a step throws ends the same way.
        f.engine->setLastError(std::nullopt);
        f.runOnce([](SyncRun &) { throw std::runtime_error("store"); });
        QCOMPARE(f.engine->lastError(), std::optional(u"Sync didn’t finish. It’ll retry automatically."_s));
    }

    void aCancellationOnlySavesTheState()
    {
        using namespace pelko;
        // These values are ones a failure would change: it would replace the text and raise both
        // flags.
        f.engine->setLastError(u"earlier"_s);
        f.engine->setLocalDirty(false);
        f.engine->setNeedsFullScan(false);
        f.engine->setPullProgress(PullProgress{3, 10});
        f.runOnce([](SyncRun &run) {
            // Changed in memory only. Finding 42 in the file later proves that a cancelled run
            // still saves its state.
            run.state().since = 42;
            // The run's user no longer matches the stored session, so the check on the next line
            // throws the cancellation.
            run.engine().setRunUserID(u"someone else"_s);
            run.engine().ensureSameUser();
        });
        // The state is found under the fixture's user, although the engine's run user had been
        // changed before the run ended.
        QCOMPARE(SyncStateFile::load(f.userID).since, 42);
        QCOMPARE(f.engine->lastError(), std::optional(u"earlier"_s));
        QVERIFY(!f.engine->isLocalDirty());
        QVERIFY(!f.engine->needsFullScan());
        // Progress is the one thing on the engine that a cancellation does clear.
        QVERIFY(!f.engine->pullProgress());
    }

    void aPullOnlyRunKeepsTheStreak()
    {
        using namespace pelko;
        // Two limits in a row bring the streak to 2, with waits of 10 and 20 seconds.
        for (int i = 0; i < 2; ++i) {
            f.engine->setRetryAfter(Date::distantPast());
            f.runOnce([](SyncRun &) { throw AccountError(AccountError::rateLimited); });
        }
        QCOMPARE(f.engine->failStreak(), 2);
        f.engine->setRetryAfter(Date::distantPast());
        // Emptied so that a value set by the pull-only completion would be noticed. Only a
        // completed push may name a fully synced user.
        f.engine->setFullySyncedUser(std::nullopt);
        f.runOnce([](SyncRun &run) { run.completeWithoutPush(); });
        QCOMPARE(f.engine->lastSyncedAt(), std::optional(f.clock->now()));
        QVERIFY(!f.engine->lastError());
        QCOMPARE(f.engine->failStreak(), 2);
        QVERIFY(!f.engine->fullySyncedUser());
        f.engine->setRetryAfter(Date::distantPast());
        f.runOnce([](SyncRun &) { throw AccountError(AccountError::rateLimited); });
        // The third failure waits 10 × 2 × 2 = 40 seconds. Had the pull-only run reset the streak,
        // this would be 10.
        QCOMPARE(f.engine->retryAfter().timeIntervalSince(f.clock->now()), 40.0);
    }

    void aCompletedPushTellsOfRecordingsTooLarge()
    {
        using namespace pelko;
        // Two different keys, so the message has to count 2.
        f.engine->noteTooLarge(u"recording/A"_s);
        f.engine->noteTooLarge(u"recording/B"_s);
        f.runOnce([](SyncRun &run) {
            run.state().since = 7;
            run.completeAfterPush();
        });
        // The run counts as complete and fully synced, yet its last error carries this notice
        // instead of being empty.
        QCOMPARE(f.engine->lastError(), std::optional(u"2 recordings are too large to sync to your other devices."_s));
        QCOMPARE(f.engine->fullySyncedUser(), std::optional(f.userID));
        QCOMPARE(f.engine->lastSyncedAt(), std::optional(f.clock->now()));
        QCOMPARE(SyncStateFile::load(f.userID).since, 7);
        QCOMPARE(SyncRun::tooLargeText(2), u"2 recordings are too large to sync to your other devices."_s);
        // The texts follow the live language at the moment of the call. It is process-wide, so
        // English is put back at the end.
        AppLanguage::applyLive(AppLanguage::zhHans);
        QCOMPARE(SyncRun::tooLargeText(2), u"有 2 条录音内容太大，没能同步到其他设备。"_s);
        QCOMPARE(SyncRun::unfinishedText(), u"同步没有完成，稍后会自动重试。"_s);
        AppLanguage::applyLive(AppLanguage::en);
    }

    void everyEndingSavesRemoteChangesLast_data()
    {
        QTest::addColumn<int>("ending"); // 0 failure, 1 cancellation, 2 without push, 3 after push, 4 early exit
        for (int ending = 0; ending < 5; ++ending)
            QTest::addRow("ending %d", ending) << ending;
    }
    void everyEndingSavesRemoteChangesLast()
    {
        using namespace pelko;
        QFETCH(int, ending);
        QList<bool> savingDuringSaves;
        // Records for every save of the store whether the engine was marked as saving remote
        // changes at that moment.
        QObject::connect(f.store.get(), &LibraryStore::didSave, f.engine.get(),
                         [this, &savingDuringSaves] { savingDuringSaves << f.engine->isSavingRemote(); });
        f.engine->setPullProgress(PullProgress{1, std::nullopt});
        f.runOnce([this, ending](SyncRun &run) {
            // Opened before the insert, so the new project belongs to the remote changes. Nothing
            // in the step saves it; that is left to the ending.
            run.engine().beginRemoteChanges(run.context());
            f.store->insert(std::make_unique<MeetingProject>(u"pulled"_s, SourceKind(SourceKindCase::recording)));
            switch (ending) {
            case 0:
                throw std::runtime_error("step");
            case 1:
                throw SyncRunError::cancelled();
            case 2:
                run.completeWithoutPush();
                break;
            case 3:
                run.completeAfterPush();
                break;
            // Neither a completion nor an exception: the step simply returns, and the remote
            // changes must still be saved.
            default:
                break;
            }
        });
        // A single true means one save, made with the mark on. A second save, or one without the
        // mark, would change the list.
        QCOMPARE(savingDuringSaves, QList<bool>{true});
        QVERIFY(!f.engine->isSavingRemote());
        QVERIFY(!f.engine->remoteUnsaved());
        QVERIFY(!f.store->hasChanges());
        // The early exit goes through neither a completion nor an error, and nothing is checked
        // about its progress.
        if (ending != 4)
            QVERIFY(!f.engine->pullProgress());
    }

    void itemTimesInTheServersFrame()
    {
        using namespace pelko;
        // From here the server is taken to be 30 seconds ahead, so local times are expected to
        // come back 30 seconds later.
        f.learnServerClock(30);
        QVERIFY(!f.engine->modifiedAt(u"recording/A"_s));
        // The save lists no items, yet it gives a time to both the recording and the category key.
        // The timetable key stays without one, as it gets its time from noteChanges.
        f.engine->noteContextSave(LibrarySave{f.store.get(), {}, {}}, *f.store, false);
        const Date saved = f.clock->now();
        QCOMPARE(f.engine->modifiedAt(u"recording/A"_s), std::optional(saved.addingTimeInterval(30)));
        QCOMPARE(f.engine->modifiedAt(u"category/B"_s), std::optional(saved.addingTimeInterval(30)));
        QVERIFY(!f.engine->modifiedAt(u"timetable/C"_s));
        const Date noon = Date::fromDateTime(QDateTime(QDate(2026, 3, 2), QTime(12, 0), QTimeZone::utc()));
        // Noted at 12:00:00 on the local clock and read back as 12:00:30.
        f.engine->noteChanges({u"timetable/C"_s}, noon, false, false);
        QCOMPARE(f.engine->modifiedAt(u"timetable/C"_s),
                 std::optional(Date::fromDateTime(QDateTime(QDate(2026, 3, 2), QTime(12, 0, 30), QTimeZone::utc()))));

        // A pending delete: an automatic one was stamped in the server's frame already.
        const QUuid automatic = QUuid::createUuid();
        const QUuid manual = QUuid::createUuid();
        // The last argument marks an automatic delete. It keeps noon as its time, while the manual
        // one is moved by the 30 seconds; shifting the automatic one too would count the
        // difference twice.
        PendingDelete::mark({automatic}, f.userID, noon, true);
        PendingDelete::mark({manual}, f.userID, noon, false);
        // Pending deletes are kept per user, so the run user has to be the one they were marked
        // for.
        f.engine->setRunUserID(f.userID);
        const QString upper = automatic.toString(QUuid::WithoutBraces).toUpper();
        QCOMPARE(f.engine->pendingDeleteTime(u"recording"_s, upper), std::optional(noon));
        // This ID is passed in lower case and the automatic one in upper case; both must be found.
        QCOMPARE(f.engine->pendingDeleteTime(u"recording"_s, manual.toString(QUuid::WithoutBraces)),
                 std::optional(noon.addingTimeInterval(30)));
        QVERIFY(!f.engine->pendingDeleteTime(u"category"_s, upper));
        // Text that is not a UUID gives no time, just like a kind other than recording.
        QVERIFY(!f.engine->pendingDeleteTime(u"recording"_s, u"not an id"_s));
    }

    void theSameUserCheck_data()
    {
        QTest::addColumn<QString>("stored"); // empty: no session
        QTest::addColumn<bool>("runUser");
        QTest::addColumn<bool>("valid");
        // "me" is a placeholder that the test replaces with the fixture's user ID.
        QTest::newRow("the run's user") << u"me"_s << true << true;
        QTest::newRow("no session") << QString() << true << false;
        QTest::newRow("no run user") << u"me"_s << false << false;
        QTest::newRow("another user") << u"other"_s << true << false;
    }
    void theSameUserCheck()
    {
        using namespace pelko;
        QFETCH(QString, stored);
        QFETCH(bool, runUser);
        QFETCH(bool, valid);
        if (stored.isEmpty())
            KeychainStore::remove(KeychainStore::Key::accountSession);
        else
            f.storeSession(stored == u"me"_s ? f.userID : stored, u"tok"_s);
        f.engine->setRunUserID(runUser ? std::optional(f.userID) : std::nullopt);
        bool cancelled = false;
        try {
            f.engine->ensureSameUser();
        } catch (const SyncRunError &error) {
            // Only the cancelled kind counts. An error of another kind would leave the flag false
            // and fail the rows that are not valid.
            cancelled = error.kind() == SyncRunError::Kind::cancelled;
        }
        QCOMPARE(cancelled, !valid);
        // The events, timetable and review stores here hold no account: the run is not valid for anyone.
        bool invalid = false;
        try {
            f.engine->ensureRunValid();
        } catch (const SyncRunError &) {
            invalid = true;
        }
        QVERIFY(invalid);
    }

    void finishingARecordingDeletion()
    {
        using namespace pelko;
        QList<QUuid> revoked;
        QList<QUuid> forgotten;
        // The callbacks only collect the IDs they are given: the first gets a list of recordings
        // whose links are revoked, the second one recording at a time.
        f.engine->setServices({[&revoked](const QList<QUuid> &ids) { revoked += ids; },
                               [&forgotten](const QUuid &id) { forgotten << id; }, {}});
        f.engine->setRunUserID(f.userID);
        const QUuid id = QUuid::createUuid();
        f.engine->finishRecordingDeletion(id); // nothing was pending
        QVERIFY(revoked.isEmpty() && forgotten.isEmpty());
        QVERIFY(ReviewStore::pendingCascade(f.userID).isEmpty());

        // The pending entry is what makes finishing do anything; the call above without one had no
        // effect.
        PendingDelete::mark({id}, f.userID, f.clock->now(), false);
        f.engine->finishRecordingDeletion(id);
        QCOMPARE(revoked, QList<QUuid>{id});
        QCOMPARE(forgotten, QList<QUuid>{id});
        QVERIFY(!PendingDelete::entry(id, f.userID));
        // The deletion is handed on to the review store, under the ID in upper case without
        // braces.
        QVERIFY(ReviewStore::pendingCascade(f.userID).contains(id.toString(QUuid::WithoutBraces).toUpper()));
        // Either no audio hold is left for the recording or it is marked as dropped; both are
        // accepted.
        const std::optional<AudioHold::Info> hold = AudioHold::loadInfo().value(id.toString(QUuid::WithoutBraces).toUpper());
        QVERIFY(!hold || hold->state == AudioHold::State::dropped);

        // An automatic delete had no links of its own to revoke.
        const QUuid automatic = QUuid::createUuid();
        PendingDelete::mark({automatic}, f.userID, f.clock->now(), true);
        f.engine->finishRecordingDeletion(automatic);
        // Still the first ID alone, while the forgotten list has grown by the automatic one.
        QCOMPARE(revoked, QList<QUuid>{id});
        QCOMPARE(forgotten, (QList<QUuid>{id, automatic}));
    }

    void pulledRecordingsAreFingerprintedWithoutTheirLocalFields()
    {
        using namespace pelko;
        MeetingProject project(u"Lecture"_s, SourceKind(SourceKindCase::recording));
        project.setStoredFileName(u"A.m4a"_s);
        project.setProgress(0.5);
        // Built without local fields, this is the reference the fingerprints have to match.
        const RecordingPayload shared(project, false);
        // Encoded before the project changes, so these bytes keep "A.m4a" and 0.5 while the second
        // payload holds "B.m4a" and 1.0.
        const QByteArray withLocal = *encodeSyncPayload(JsonValue(RecordingPayload(project, true).toJson()));
        project.setStoredFileName(u"B.m4a"_s);
        project.setProgress(1.0);
        const QByteArray otherLocal = *encodeSyncPayload(JsonValue(RecordingPayload(project, true).toJson()));
        // Without this difference in the bytes, equal fingerprints below would prove nothing.
        QVERIFY(withLocal != otherLocal);

        std::optional<QList<std::optional<SyncEngine::FingerprintedRecording>>> results;
        // The lambda captures nothing, so its coroutine depends only on its parameters. The
        // payloads are moved into the frame, and the result reference points to a local of the
        // test.
        const auto collect = [](QList<std::optional<QByteArray>> payloads, auto &into) -> QCoro::Task<> {
            QCoro::Task<QList<std::optional<SyncEngine::FingerprintedRecording>>> working =
                SyncEngine::fingerprintRecordingPayloads(std::move(payloads));
            into = co_await std::move(working);
        };
        QCoro::Task<> collecting = collect({withLocal, otherLocal, std::nullopt, QByteArray("[not a payload")}, results);
        QTRY_VERIFY(results.has_value());
        // One result per input, in the same order. The missing payload and the unreadable one keep
        // their places as empty entries, so callers can match results to items by index.
        QCOMPARE(results->size(), 4);
        QVERIFY(results->at(0) && results->at(1) && !results->at(2) && !results->at(3));
        QCOMPARE(results->at(0)->fingerprint, contentHashOfRecording(shared));
        QCOMPARE(results->at(1)->fingerprint, results->at(0)->fingerprint);
        // Local fields are left out of the fingerprint only, not out of the payload returned with
        // it.
        QVERIFY(results->at(0)->payload.local); // kept for the caller
        QCOMPARE(results->at(0)->payload.local->storedFileName, std::optional(u"A.m4a"_s));
    }

    void payloadsAreReadWithTheirItemID()
    {
        using namespace pelko;
        const QUuid id = QUuid::createUuid();
        // Takes the ID from the decoding context alone. The JSON only has to be an object, so "{}"
        // gives back the ID that was passed in.
        const auto readID = [](const QJsonValue &json, const QHash<QString, QVariant> &context) {
            return json.isObject() ? contextSyncItemID(context) : std::nullopt;
        };
        QCOMPARE(SyncEngine::decodeItemPayload<QUuid>(QByteArray("{}"), id, readID), std::optional(id));
        QVERIFY(!SyncEngine::decodeItemPayload<QUuid>(std::nullopt, id, readID));
        // An unfinished object does not parse and gives nothing, the same as a missing payload.
        QVERIFY(!SyncEngine::decodeItemPayload<QUuid>(QByteArray("{"), id, readID));
    }

    void reviewKeysAndChunks()
    {
        using namespace pelko;
        const QList<QString> stored{u"reviewset/S"_s, u"reviewprogress/P"_s, u"recording/R"_s};
        // With both flags off, the stored set and progress keys are returned and the recording key
        // is left out.
        QCOMPARE(SyncEngine::reviewItemKeys(stored, false, false, {}, {}),
                 (QSet<QString>{u"reviewset/S"_s, u"reviewprogress/P"_s}));
        // With the first flag on, the IDs passed in take the place of the stored set keys. None
        // are passed here, and the stored progress key is not kept either.
        QVERIFY(SyncEngine::reviewItemKeys(stored, true, false, {}, {}).isEmpty());
        const QUuid set = QUuid::createUuid();
        const QString setKey = u"reviewset/"_s + set.toString(QUuid::WithoutBraces).toUpper();
        // With both flags on, the set key is built from the ID in upper case, "reviewset/S" is
        // gone, and the stored progress key is kept.
        QCOMPARE(SyncEngine::reviewItemKeys(stored, true, true, {set}, {}),
                 (QSet<QString>{setKey, u"reviewprogress/P"_s}));

        // 81 is two full chunks of 40 and one left over. The IDs run from 0 to 80, so each equals
        // its index: the second chunk starts at 40 and the last holds only 80.
        QList<int> ids(81);
        std::iota(ids.begin(), ids.end(), 0);
        const QList<QList<int>> chunks = SyncEngine::idChunks(ids);
        QCOMPARE(chunks.size(), 3);
        QCOMPARE(chunks.at(0).size(), 40);
        QCOMPARE(chunks.at(1).first(), 40);
        QCOMPARE(chunks.at(2), QList<int>{80});
        // No IDs give no chunks at all, rather than one empty chunk.
        QVERIFY(SyncEngine::idChunks(QList<int>()).isEmpty());
    }

private:
    // One fixture serves all tests; init and cleanup set it up and tear it down around every test
    // and data row.
    pelko::test::SyncEngineFixture f;
};

PELKO_TEST(SyncRunTest)

#include "tst_sync_run.moc"

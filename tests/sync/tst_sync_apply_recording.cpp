// Server copies of recordings meeting every local state: busy here, deleted here with the deletion pending, in the
// bin, changed here, deleted on the server, still in progress elsewhere, and handed over to another device. The
// library, the review store, the recording folders and the held audio are the real ones in the test's folders.
#include "library/file_store.h"
#include "live/relay/handoff_pending.h"
#include "model/meeting_project.h"
#include "processing/processing_coordinator.h"
#include "review/review_set.h"
#include "support/test_registry.h"
#include "sync/audio_hold.h"
#include "sync/content_hashes.h"
#include "sync/pending_delete.h"
#include "sync/recording_payload.h"
#include "sync_apply_fixture.h"

#include <QDir>
#include <QFile>
#include <QMutexLocker>
#include <QTest>

using namespace pelko;
using namespace Qt::StringLiterals;

namespace tst_sync_apply_recording_detail {

// Creates the folder chain first, since QFile::open does not make missing folders. The folder is
// the path without its last "/" section, so the path needs "/" separators. QVERIFY here returns
// from this helper alone: the test is marked failed, but the calling test function runs on. The
// QFile destructor closes the file, so it can be moved or checked as soon as the helper returns.
void writeFile(const QString &path)
{
    QDir().mkpath(path.section(u'/', 0, -2));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("audio");
}

} // namespace tst_sync_apply_recording_detail

// Each test builds a local state, feeds one or more server items through f.apply and then reads
// what came of them: the project in the store, the agreed fingerprints in f.state, the engine's
// change times and dirty models, and the marks kept by PendingDelete, HandoffPending and
// AudioHold. The usual order is addProject, agree, a local edit, noteChanges, apply. What is set
// before agree counts as shared with the server, and what is set after it counts as a change made
// here.
class SyncApplyRecordingTest : public QObject
{
    Q_OBJECT
    test::SyncApplyFixture f;

    // The one key under which f.state.hashes, f.state.notesHashes, f.state.trashed and the
    // engine's change times hold a recording. The upper-case id is the same form recordingItem
    // gives the item; a key in another case would miss the entries. Note that f.state.deferred
    // goes by the bare item id instead.
    static QString keyOf(const QUuid &id) { return u"recording/"_s + test::SyncApplyFixture::upper(id); }

    // Gives a finished recording last updated an hour before the fixture's clock, so an item
    // stamped around now is newer than the recording's own updatedAt. The store takes ownership;
    // the returned pointer is the store's object, which lets tests watch apply change it in place.
    MeetingProject *addProject(const QString &title)
    {
        auto made = std::make_unique<MeetingProject>(title, SourceKind::recording);
        made->setStatusRaw(u"completed"_s);
        made->setUpdatedAt(f.clock->now().addingTimeInterval(-3600));
        MeetingProject *project = f.store->insert(std::move(made));
        // QVERIFY expands to a plain return, which does not compile in a function that returns a
        // pointer, hence the lambda. A failed save marks the test as failed, yet the project is
        // still returned.
        [&] { QVERIFY(f.store->save()); }();
        return project;
    }
    // The project as the server agreed on it.
    void agree(MeetingProject &project)
    {
        // Writes the three things the engine compares against later: the content fingerprint, a
        // separate fingerprint of the notes, and whether the recording was in the bin. The notes
        // have their own entry so that they can be judged apart from the rest. Call it after the
        // shared state is set up and before the edit under test, or that edit would look agreed.
        const QString key = keyOf(project.id());
        f.state.hashes.insert(key, *contentHashOfRecording(RecordingPayload(project, false)));
        setOrRemoveEntry(f.state.notesHashes, key, contentHashOfData(project.notesDocData()));
        f.state.trashed.insert(key, project.deletedAt().has_value());
    }
    // An empty payload gives an item without content, which is how the tests write a server
    // deletion together with deleted = true. modifiedAt is the server's time for the item and is
    // what local change times are weighed against, separately from the updatedAt inside the
    // payload.
    SyncAPI::Item recordingItem(const QUuid &id, const std::optional<RecordingPayload> &payload,
                                std::optional<Date> modifiedAt, bool deleted = false)
    {
        return f.item(u"recording"_s, f.upper(id),
                      payload ? std::optional(f.bytes(payload->toJson())) : std::nullopt, modifiedAt, deleted);
    }
    // A live copy without notes, transcript or deletion date; tests add those where they matter.
    // Both dates are fixed rather than taken from the fixture's clock, so a test that cares about
    // the start time can tell the server's date from the local one.
    static RecordingPayload serverCopy(const QString &title, const QString &status = u"completed"_s)
    {
        RecordingPayload payload;
        payload.title = title;
        payload.sourceKindRaw = u"recording"_s;
        payload.statusRaw = status;
        payload.createdAt = Date::fromUnixSeconds(1770000000);
        payload.updatedAt = Date::fromUnixSeconds(1770000000);
        return payload;
    }

private Q_SLOTS:
    // Qt Test runs this before each test function and each data row. The real
    // deleteRecordingLocally is plugged in so that deletions reach the store and the held audio.
    // Services are read, changed and set back as a whole, which keeps the other hooks the fixture
    // installed. The run's user must be f.userID, because the tests file their pending deletions
    // under that id.
    void init()
    {
        f.setUp();
        SyncEngine::Services services = f.engine->services();
        services.deleteRecordingLocally = &ProcessingCoordinator::deleteRecordingLocally;
        f.engine->setServices(services);
        f.engine->setRunUserID(f.userID);
    }
    void cleanup() { f.tearDown(); }

    void aRecordingBusyHereOnlyFollowsTheBinState()
    {
        MeetingProject *project = addProject(u"Recording now"_s);
        const QUuid busyID = project->id();
        SyncEngine::Services services = f.engine->services();
        // Captures the id by value and stays installed for the whole test, so the recording still
        // reports itself busy during the second apply below.
        services.isRecordingHere = [busyID](const MeetingProject &candidate) { return candidate.id() == busyID; };
        f.engine->setServices(services);
        agree(*project);
        RecordingPayload server = serverCopy(u"From the server"_s);
        // The server's copy differs in title and in bin state, so the test can see which of the
        // two gets through.
        server.deletedAt = f.clock->now().addingTimeInterval(-10);
        const SyncAPI::Item item = recordingItem(busyID, server, f.clock->now());

        // While busy, the server's deletion date is taken over but the title is not, and the item
        // is noted as deferred so that its content is not lost.
        f.apply(item);
        QCOMPARE(project->title(), u"Recording now"_s);
        QCOMPARE(project->deletedAt(), server.deletedAt);
        QVERIFY(f.state.deferred.contains(item.id));

        // The same item with the flag set goes past the busy check: the content is applied
        // although the hook still answers busy, and the deferred entry is cleared.
        f.apply(item, true);
        QCOMPARE(project->title(), u"From the server"_s);
        QVERIFY(!f.state.deferred.contains(item.id));
    }

    // Deleted here at 10:00 (on the server's clock); the server's live copy changed at 09:59, then at 10:01.
    void aPendingDeleteMeetsALiveServerCopy()
    {
        using namespace tst_sync_apply_recording_detail;
        const QUuid id = QUuid::createUuid();
        const Date tenOClock = f.clock->now();
        // The last argument is the automatic flag; false makes this the user's own deletion. No
        // project is in the store, just the mark and, below, the held audio.
        PendingDelete::mark({id}, f.userID, tenOClock, false);
        AudioHold::Info info;
        // Fields a server copy does not bring back: after the restore the test expects the file
        // name, the size 1234 and the summary model to come from here.
        info.local = RecordingPayload::LocalFields{u"talk.m4a"_s, 1234, QByteArray("parts"), 1.0, u"model-x"_s, 10, 20, 0.5};
        writeFile(FileStore::recordingFolder(id) + u"/part-1.caf"_s);
        {
            // The hold's lock is taken around both calls, and the block ends before apply runs, so
            // the lock is not held by the test while the engine works on the same hold.
            QMutexLocker locker(&AudioHold::lock());
            AudioHold::hold(id, FileStore::recordingFolder(id), std::nullopt, info);
            AudioHold::setInfo(id, info);
        }
        // Holding moves the audio out of the recording folder. Without this check, the file found
        // there at the end would prove nothing about the restore.
        QVERIFY(!QFile::exists(FileStore::recordingFolder(id) + u"/part-1.caf"_s));

        // Changed 60 s before the deletion, so the deletion stands: no project is made, the mark
        // stays, and the hash entry becomes the word "pending-delete" instead of a fingerprint.
        f.apply(recordingItem(id, serverCopy(u"Lecture"_s), tenOClock.addingTimeInterval(-60)));
        QCOMPARE(f.state.hashes.value(keyOf(id)), u"pending-delete"_s);
        QVERIFY(!f.store->project(id));
        QVERIFY(PendingDelete::entry(id, f.userID));

        // Changed 60 s after the deletion, so the server's copy wins: the mark is withdrawn, the
        // project is made anew with the server's title, and the held audio and local fields return
        // to it.
        f.apply(recordingItem(id, serverCopy(u"Lecture"_s), tenOClock.addingTimeInterval(60)));
        QVERIFY(!PendingDelete::entry(id, f.userID));
        MeetingProject *back = f.store->project(id);
        QVERIFY(back);
        QCOMPARE(back->title(), u"Lecture"_s);
        QVERIFY(QFile::exists(FileStore::recordingFolder(id) + u"/part-1.caf"_s));
        QCOMPARE(back->storedFileName(), std::optional(u"talk.m4a"_s));
        QCOMPARE(back->summaryModel(), std::optional(u"model-x"_s));
        QCOMPARE(back->sourceFileSize(), 1234);
        // The "pending-delete" marker has to give way to a real fingerprint of the rebuilt
        // project, or the recording would not match its agreed state.
        QCOMPARE(f.state.hashes.value(keyOf(id)), *contentHashOfRecording(RecordingPayload(*back, false)));
    }

    // The two rows differ in nothing but who asked for the deletion, so that flag alone decides
    // the outcome.
    void aBinnedServerCopyMeetsAPendingDelete_data()
    {
        QTest::addColumn<bool>("automatic");
        QTest::newRow("automatic: withdrawn") << true;
        QTest::newRow("the user's: kept") << false;
    }
    // The server's copy is 60 s newer than the deletion in both rows, which would bring back a
    // live copy, as the test above shows. As this copy lies in the bin, its newer time does not
    // undo a deletion the user asked for; an automatic one is withdrawn and the project is
    // created.
    void aBinnedServerCopyMeetsAPendingDelete()
    {
        QFETCH(bool, automatic);
        const QUuid id = QUuid::createUuid();
        const Date at = f.clock->now();
        PendingDelete::mark({id}, f.userID, at, automatic);
        RecordingPayload binned = serverCopy(u"Binned"_s);
        binned.deletedAt = at.addingTimeInterval(-86400);
        f.apply(recordingItem(id, binned, at.addingTimeInterval(60)));
        QCOMPARE(bool(f.store->project(id)), automatic);
        QCOMPARE(bool(PendingDelete::entry(id, f.userID)), !automatic);
    }

    // Both sides want the recording gone, so no comparison of times is needed. All three state
    // entries are filled beforehand, because the test has to show that each is removed; the notes
    // value is arbitrary, as only its absence is checked afterwards.
    void aServerDeletionFinishesAPendingOne()
    {
        const QUuid id = QUuid::createUuid();
        const QString key = keyOf(id);
        PendingDelete::mark({id}, f.userID, f.clock->now(), false);
        f.state.hashes.insert(key, u"pending-delete"_s);
        f.state.notesHashes.insert(key, u"n"_s);
        f.state.trashed.insert(key, true);
        f.apply(recordingItem(id, std::nullopt, f.clock->now(), true));
        QVERIFY(!PendingDelete::entry(id, f.userID));
        QVERIFY(!f.state.hashes.contains(key));
        QVERIFY(!f.state.notesHashes.contains(key));
        QVERIFY(!f.state.trashed.contains(key));
    }

    // The recording is agreed and unchanged, so nothing here speaks against the deletion. It
    // leaves the store and loses its fingerprint, but its audio is moved to the hold rather than
    // erased.
    void aServerDeletionOfALiveRecording()
    {
        using namespace tst_sync_apply_recording_detail;
        MeetingProject *project = addProject(u"Lecture"_s);
        const QUuid id = project->id();
        MeetingProject *other = addProject(u"Other"_s);
        agree(*project);
        writeFile(FileStore::recordingFolder(id) + u"/part-1.caf"_s);
        ReviewSet set;
        set.id = QUuid::createUuid();
        set.title = u"Both"_s;
        // Sets name their recordings by the same upper-case id as sync does. Deleting one member
        // has to take just that id out; the set and its other member remain.
        set.recordingIDs = {f.upper(id), f.upper(other->id())};
        f.review->upsertSet(set);

        f.apply(recordingItem(id, std::nullopt, f.clock->now(), true));
        // Saved before looking, so the checks below hold for the library after a save and not
        // merely for pending changes in memory.
        QVERIFY(f.store->save());
        QVERIFY(!f.store->project(id));
        QVERIFY(!f.state.hashes.contains(keyOf(id)));
        QCOMPARE(AudioHold::info(id)->state, AudioHold::State::held);
        QVERIFY(QFile::exists(AudioHold::holdFolder(id) + u"/recording/part-1.caf"_s));
        QCOMPARE(f.review->findSet(set.id)->recordingIDs, QStringList{f.upper(other->id())});
    }

    // Restored here after the server's deletion, and changed here since: the deletion does not stand.
    void aServerDeletionOlderThanARestoreHere()
    {
        MeetingProject *project = addProject(u"Lecture"_s);
        agree(*project);
        // The server's time is taken before the clock moves on a minute, which puts the restore
        // and the rename 60 s after the deletion. The rename follows agree, so the recording also
        // counts as changed.
        const Date deletedOnServer = f.clock->now();
        f.clock->advance(Milliseconds(60000));
        PendingDelete::markRestored({project->id()});
        project->setTitle(u"Restored and renamed"_s);
        f.engine->noteChanges({keyOf(project->id())}, f.clock->now(), false, false);
        f.apply(recordingItem(project->id(), std::nullopt, deletedOnServer, true));
        // Compares pointers: the project must be the very same object, not one deleted and created
        // again.
        QCOMPARE(f.store->project(project->id()), project);
    }

    // "transcribing" is not a settled status, so an unknown recording with it is passed over. No
    // fingerprint may be stored either, since nothing was agreed on here.
    void aCopyInProgressElsewhereCreatesNothing()
    {
        const QUuid id = QUuid::createUuid();
        f.apply(recordingItem(id, serverCopy(u"Still transcribing"_s, u"transcribing"_s), f.clock->now()));
        QVERIFY(!f.store->project(id));
        QVERIFY(!f.state.hashes.contains(keyOf(id)));
    }

    // Changed here at the server copy's time: the local content stays and only the server's notes come in.
    void aLocalChangeAsNewKeepsItsContent()
    {
        using namespace tst_sync_apply_recording_detail;
        MeetingProject *project = addProject(u"Agreed"_s);
        // The notes are part of the agreement and are left alone afterwards, while the title is
        // changed. This makes the content a local change but leaves the notes free to follow the
        // server.
        const QByteArray agreedNotes = f.notes({u"agreed"_s});
        project->setNotesDocData(agreedNotes);
        agree(*project);
        // Kept from before the rename, to show at the end that the content fingerprint did not
        // move.
        const QString agreedFingerprint = f.state.hashes.value(keyOf(project->id()));
        project->setTitle(u"Renamed here"_s);
        const Date changedAt = f.clock->now();
        f.engine->noteChanges({keyOf(project->id())}, changedAt, false, false);

        RecordingPayload server = serverCopy(u"Renamed there"_s);
        const QByteArray serverNotes = f.notes({u"from the server"_s});
        server.notesDoc = serverNotes;
        // The item carries exactly changedAt, and a tie goes to the local copy. One millisecond of
        // difference would make this another case.
        f.apply(recordingItem(project->id(), server, changedAt));
        QCOMPARE(project->title(), u"Renamed here"_s);
        QCOMPARE(project->notesDocData(), std::optional(serverNotes));
        // The old content fingerprint stays, so the rename still shows as unsent, while the notes
        // fingerprint moves on to the server's notes. The project is listed as dirty so that the
        // rename goes up.
        QCOMPARE(f.state.hashes.value(keyOf(project->id())), agreedFingerprint);
        QCOMPARE(f.state.notesHashes.value(keyOf(project->id())), *contentHashOfData(serverNotes));
        QVERIFY(f.engine->dirtyModels().contains(RecordIdentity{RecordIdentity::Kind::project, project->id()}));
    }

    // The server's copy wins over a change here; the notes were not touched here, so the server's are taken whole.
    void notesUnchangedHereTakeTheServers()
    {
        using namespace tst_sync_apply_recording_detail;
        // The same start as the tie above, but here the item is 5 s newer than the local change,
        // so the title is overwritten too.
        MeetingProject *project = addProject(u"Agreed"_s);
        project->setNotesDocData(f.notes({u"agreed"_s}));
        agree(*project);
        project->setTitle(u"Renamed here"_s);
        f.engine->noteChanges({keyOf(project->id())}, f.clock->now(), false, false);
        RecordingPayload server = serverCopy(u"Renamed there"_s);
        server.notesDoc = f.notes({u"rewritten there"_s});
        f.apply(recordingItem(project->id(), server, f.clock->now().addingTimeInterval(5)));
        QCOMPARE(project->title(), u"Renamed there"_s);
        QCOMPARE(project->notesDocData(), server.notesDoc);
        // Nothing is left to send: the fingerprint is that of the project as it now stands, unlike
        // in the tie, where the older one is kept.
        QCOMPARE(f.state.hashes.value(keyOf(project->id())),
                 *contentHashOfRecording(RecordingPayload(*project, false)));
    }

    // Two server copies arrive from the device that took over, first one still in progress and
    // then the finished one. Both carry the title from before the hand-over, so the server never
    // changed it and the title edited here is the one to keep.
    void aHandOverKeepsTheTitleEditedHere()
    {
        MeetingProject *project = addProject(u"Handed over"_s);
        // Must come before the rename: the remembered state is the base that shows the title was
        // edited here after the hand-over.
        HandoffPending::remember(*project);
        agree(*project);
        project->setTitle(u"Renamed after the hand-over"_s);
        QVERIFY(f.store->save());
        const QString key = keyOf(project->id());

        // With the hand-over still running, the status is taken but the title stays and the
        // remembered state is kept for the next copy. The fingerprint already covers the kept
        // title and no change time is set, so the project does not count as changed meanwhile.
        f.apply(recordingItem(project->id(), serverCopy(u"Handed over"_s, u"analyzing"_s), f.clock->now()));
        QCOMPARE(project->title(), u"Renamed after the hand-over"_s);
        QCOMPARE(project->statusRaw(), u"analyzing"_s);
        QVERIFY(HandoffPending::snap(project->id()));
        QCOMPARE(f.state.hashes.value(key), *contentHashOfRecording(RecordingPayload(*project, false)));
        QVERIFY(!f.engine->changeTimes().contains(key));

        // The finished copy ends the hand-over: the remembered state is dropped, and the kept
        // title becomes a change to upload, stamped with the local clock and not with the item's
        // time, which is 5 s later.
        f.apply(recordingItem(project->id(), serverCopy(u"Handed over"_s), f.clock->now().addingTimeInterval(5)));
        QCOMPARE(project->title(), u"Renamed after the hand-over"_s);
        QVERIFY(!HandoffPending::snap(project->id()));
        QCOMPARE(f.engine->changeTime(key), std::optional(f.clock->now()));
        QVERIFY(f.engine->dirtyModels().contains(RecordIdentity{RecordIdentity::Kind::project, project->id()}));
    }

    // The other device's copy of a recording taken over from here is its view of the transcript: it may lack the
    // lines recorded here (its catch-up brought none) and date the recording from the takeover. The lines recorded
    // here stay, joined with its own by time and numbered once each, the translations go with their lines, the
    // recording keeps the time it began here, and all of it goes up soon.
    void aHandOverKeepsTheLinesRecordedHereAndTheStart_data()
    {
        QTest::addColumn<QStringList>("theirs");
        QTest::addColumn<QStringList>("joined");
        // The rows cover an empty transcript, one with a single new line, and one that repeats A
        // and B. The last must not list A and B twice.
        QTest::newRow("no lines") << QStringList{} << QStringList{u"A"_s, u"B"_s};
        QTest::newRow("only its own line") << QStringList{u"C@30"_s} << QStringList{u"A"_s, u"B"_s, u"C"_s};
        QTest::newRow("the lines recorded here back with its own")
            << QStringList{u"A@1"_s, u"B@4"_s, u"C@30"_s} << QStringList{u"A"_s, u"B"_s, u"C"_s};
    }
    void aHandOverKeepsTheLinesRecordedHereAndTheStart()
    {
        QFETCH(QStringList, theirs);
        QFETCH(QStringList, joined);
        // "Text@12.5": a line starting at 12.5 s, numbered in order.
        const auto lines = [](const QStringList &written) {
            // Ids count from 0 in each list. "C@30" alone therefore has id 0, the same as A has
            // here, so joining cannot rely on ids and C must end up as 2.
            QList<TranscriptSegment> result;
            for (const QString &line : written) {
                const double start = line.section(u'@', 1).toDouble();
                result.append(TranscriptSegment{.id = result.size(), .start = start, .end = start + 2.0,
                                                .text = line.section(u'@', 0, 0)});
            }
            return result;
        };
        MeetingProject *project = addProject(u"Lecture"_s);
        project->setStatusRaw(u"handedOff"_s);
        // 10,000,000 s before the date in serverCopy, so the final check can tell which start was
        // kept.
        const Date began = Date::fromUnixSeconds(1760000000);
        project->setCreatedAt(began);
        project->setTranscript(lines({u"A@1"_s, u"B@4"_s}));
        // Belongs to segment 1, which is line B.
        project->setTranslations({TranslationSegment{1, u"zh-Hans"_s, u"乙"_s, TranslationSegment::State::done,
                                                     0, u"live"_s, f.clock->now()}});
        QVERIFY(f.store->save());
        // Taken once the transcript, translation and start date are in place, as these are what
        // the hand-over must preserve.
        HandoffPending::remember(*project);
        const QString key = keyOf(project->id());

        // Never put in the store; it serves to turn the other device's lines and translations into
        // payload form.
        MeetingProject there(u"Lecture"_s, SourceKind::recording);
        there.setTranscript(lines(theirs));
        // The translation belongs to their last line, C: id 0 in the second row and 2 in the
        // third. Either way it has to be found under 2 after the join.
        if (!theirs.isEmpty())
            there.setTranslations({TranslationSegment{theirs.size() - 1, u"zh-Hans"_s, u"丙"_s,
                                                      TranslationSegment::State::done, 0, u"live"_s, f.clock->now()}});
        RecordingPayload server = serverCopy(u"Lecture"_s);
        server.transcript = RecordingPayload(there, false).transcript;
        server.translation = RecordingPayload(there, false).translation;
        f.apply(recordingItem(project->id(), server, f.clock->now()));

        QCOMPARE(project->statusRaw(), u"completed"_s);
        QStringList texts;
        const QList<TranscriptSegment> kept = project->transcript();
        // Checks order and numbering together: each id equals its position, so there are no gaps
        // or repeats.
        for (qsizetype i = 0; i < kept.size(); ++i) {
            texts.append(kept[i].text);
            QCOMPARE(kept[i].id, i);
        }
        QCOMPARE(texts, joined);
        QHash<qint64, QString> translated;
        for (const TranslationSegment &translation : project->translations())
            translated.insert(translation.segmentID, translation.text);
        // B keeps position 1 in all rows, so its translation must still be there, next to the one
        // that came with C.
        QCOMPARE(translated.value(1), u"乙"_s);
        if (!theirs.isEmpty())
            QCOMPARE(translated.value(2), u"丙"_s);
        QCOMPARE(project->createdAt(), began);
        QVERIFY(!HandoffPending::snap(project->id()));
        QCOMPARE(f.engine->changeTime(key), std::optional(f.clock->now()));
        QVERIFY(f.engine->dirtyModels().contains(RecordIdentity{RecordIdentity::Kind::project, project->id()}));
    }

    // In the bin at the last agreement, restored here since; the server's binned copy is newer than that change.
    void aRecordingRestoredHereStaysLive()
    {
        MeetingProject *project = addProject(u"Lecture"_s);
        // Set before agree, so the agreed state says "in the bin" and the restore below is a
        // change made here.
        project->setDeletedAt(f.clock->now().addingTimeInterval(-600));
        agree(*project);
        project->setDeletedAt(std::nullopt);
        PendingDelete::markRestored({project->id()});
        f.engine->noteChanges({keyOf(project->id())}, f.clock->now(), false, false);

        RecordingPayload server = serverCopy(u"Lecture, edited there"_s);
        server.deletedAt = f.clock->now().addingTimeInterval(-600);
        // 30 s newer than the local change, so the content comes from the server. The deletion
        // date, 600 s old, is older than the restore and is not followed.
        f.apply(recordingItem(project->id(), server, f.clock->now().addingTimeInterval(30)));
        QCOMPARE(project->title(), u"Lecture, edited there"_s);
        QCOMPARE(project->deletedAt(), std::nullopt);
        // trashed records the server's side, still in the bin, while the project here is live.
        // That difference, with the fresh change time, is what sends the restore up.
        QCOMPARE(f.state.trashed.value(keyOf(project->id())), true);
        QCOMPARE(f.engine->changeTime(keyOf(project->id())), std::optional(f.clock->now()));
    }
};

// The class has Q_OBJECT inside a .cpp file, so its moc file is included below; Qt Test finds the
// private slots through that meta-object.
PELKO_TEST(SyncApplyRecordingTest)

#include "tst_sync_apply_recording.moc"

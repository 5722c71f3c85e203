// The bin: moving recordings to it with one toast and its undo, restoring, and deleting for good, where a recording
// the server knows leaves a pending delete and its audio in the hold, and one it never saw is erased with its files.
#include "bin_fixture.h"
#include "core/settings.h"
#include "integrations/share_link_store.h"
#include "processing/translation_center.h"
#include "processing/translation_runner.h"
#include "review/review_store.h"
#include "support/hang_limit.h"
#include "support/test_registry.h"
#include "sync/audio_hold.h"
#include "sync/pending_delete.h"
#include "sync/sync_engine.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QDir>
#include <QTest>
#include <QVariantMap>

using namespace pelko;
using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace tst_bin_deletion_detail {

// The grace window is the pipeline's to open; these tests open it themselves.
class Coordinator : public ProcessingCoordinator
{
public:
    using ProcessingCoordinator::beginWaiting;
};

// A run that works until it is cancelled (and then ends a second later) or a minute has passed.
struct RunLog {
    // Each pair holds the recording's id and the afterRecording flag, appended as a run begins.
    // The size therefore counts starts across recordings, and last() names the newest one.
    QList<std::pair<QUuid, bool>> starts;
};

// The log is shared between the test and the returned lambda, so starts stay readable after the
// coordinator has taken the lambda.
ProcessingCoordinator::TaskRun loggedRun(const std::shared_ptr<RunLog> &log)
{
    // The captured log is used before the first co_await. The coroutine does not reach back into
    // the lambda's captures once it has been suspended, and a line added after the sleep that uses
    // log would need the lambda to be still alive.
    return [log](MeetingProject &project, LibraryStore &, bool afterRecording, CancelToken cancel) -> QCoro::Task<> {
        log->starts.append({project.id(), afterRecording});
        // A false result is the cancelled case. The second sleep gets no token, so cancelling
        // cannot shorten it and the run stays listed for one more second of the clock.
        if (!co_await Clock::shared().sleep(1min, cancel))
            co_await Clock::shared().sleep(1s);
    };
}

} // namespace tst_bin_deletion_detail

// The tests move the fixture's clock by hand, so times are compared exactly. File removals that
// finish later are polled for instead.
class BinDeletionTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init() { m_fixture.setUp(); }
    void cleanup() { m_fixture.tearDown(); }

    // Two recordings waiting in the grace window, one without a summary and one with, go to the
    // bin together with an idle one. The same call must cancel the runs, stamp the dates, save and
    // raise one toast, and the undo must reverse it for the three while restarting a single run.
    void binThreeWithOneToastAndUndo()
    {
        using namespace tst_bin_deletion_detail;
        // The toast text compared below is the Chinese one, so the language has to be in place
        // before moveToBin.
        AppLanguage::applyLive(AppLanguage::zhHans);
        auto log = std::make_shared<RunLog>();
        Coordinator coordinator;
        coordinator.setTaskRun(loggedRun(log));
        MeetingProject *waitingForSummary = m_fixture.addRecording(u"A"_s);
        MeetingProject *waitingWithSummary = m_fixture.addRecording(u"B"_s);
        // Having summary data, even an empty object, is what sets this recording apart at undo: it
        // is restored but not started again.
        waitingWithSummary->setSummaryData(QByteArray("{}"));
        MeetingProject *plain = m_fixture.addRecording(u"C"_s);
        for (MeetingProject *project : {waitingForSummary, waitingWithSummary}) {
            coordinator.start(*project, *m_fixture.store, true);
            coordinator.beginWaiting(project->id());
        }
        // Puts a restore mark in place beforehand, so that the check after moveToBin proves the
        // mark was taken away.
        PendingDelete::markRestored({plain->id()});

        coordinator.moveToBin({waitingForSummary, waitingWithSummary, plain}, *m_fixture.store);
        for (MeetingProject *project : {waitingForSummary, waitingWithSummary, plain}) {
            QCOMPARE(project->deletedAt(), std::optional(m_fixture.clock->now()));
            // The clock has not moved since moveToBin, so the bin date and the change time noted
            // for sync must be the same instant.
            QCOMPARE(SyncEngine::shared().changeTime(ProcessingCoordinator::changeKey(project->id())),
                     std::optional(m_fixture.clock->now()));
        }
        // moveToBin saves by itself; nothing is left for the caller to write.
        QVERIFY(!m_fixture.store->hasChanges());
        QVERIFY(!PendingDelete::restoredAt(plain->id()));
        QCOMPARE(SnackbarCenter::shared().current()->message, u"已删除 3 条录音"_s);
        QVERIFY(SnackbarCenter::shared().current()->undo);
        // The bin cancelled both runs; they end a second later.
        QVERIFY(coordinator.isProcessing(*waitingForSummary));
        // Lets the uncancellable second of loggedRun pass. Before it the cancelled run still
        // counts as processing, and after it the task list is empty.
        m_fixture.clock->advance(1s);
        QVERIFY(coordinator.tasks().isEmpty());

        // The clock is now one second past the bin date, so the restore marks checked below must
        // carry the time of the undo and not that of the deletion.
        SnackbarCenter::shared().undo();
        for (MeetingProject *project : {waitingForSummary, waitingWithSummary, plain}) {
            QVERIFY(!project->deletedAt());
            QCOMPARE(PendingDelete::restoredAt(project->id()), std::optional(m_fixture.clock->now()));
        }
        // Only the one still waiting for its summary goes through the grace window again.
        QCOMPARE(log->starts.size(), 3);
        // The first two starts come from the loop at the top, so a third entry can only be the
        // restart made by the undo.
        QCOMPARE(log->starts.last(), std::make_pair(waitingForSummary->id(), true));
        QVERIFY(!SnackbarCenter::shared().current());
    }

    // The toast is still there at 5999 ms and gone at 6000 ms. Its going takes away the undo but
    // leaves the recording in the bin.
    void toastGoesAfterSixSeconds()
    {
        tst_bin_deletion_detail::Coordinator coordinator;
        MeetingProject *project = m_fixture.addRecording();
        coordinator.moveToBin({project}, *m_fixture.store);
        QCOMPARE(SnackbarCenter::shared().current()->message, u"Deleted 1 recording"_s);
        m_fixture.clock->advance(5999ms);
        QVERIFY(SnackbarCenter::shared().current());
        m_fixture.clock->advance(1ms);
        QVERIFY(!SnackbarCenter::shared().current());
        QVERIFY(project->deletedAt());

        // An empty list raises no toast, so a caller may pass an empty selection.
        coordinator.moveToBin({}, *m_fixture.store);
        QVERIFY(!SnackbarCenter::shared().current());
    }

    void deleteForeverNeverPushed_data()
    {
        QTest::addColumn<bool>("signedIn");
        QTest::newRow("signed in, never pushed") << true;
        QTest::newRow("signed out") << false;
    }
    // Both rows take the path that erases at once, with no pending delete and no hold. They differ
    // in the review cascade, which is recorded for the signed-in user and stays empty when nobody
    // is signed in.
    void deleteForeverNeverPushed()
    {
        QFETCH(bool, signedIn);
        ProcessingCoordinator coordinator;
        MeetingProject *project = m_fixture.addRecording();
        // The id and both paths are taken now because the project is gone from the store after
        // deleteForever, and the pointer must not be used from then on.
        const QUuid id = project->id();
        const QString folder = RecordingStore::folderPath(id);
        const QString source = m_fixture.sourcePath(*project);
        if (signedIn) {
            m_fixture.signIn();
            m_fixture.writeSyncState(); // the server has received nothing
        } else {
            // Pushed under an account that is signed out now: with nobody signed in, nothing counts as pushed.
            m_fixture.markPushed(*project);
        }
        project->setDeletedAt(m_fixture.clock->now());

        coordinator.deleteForever({project}, *m_fixture.store, false);
        QVERIFY(!m_fixture.store->project(id));
        // Looking through a reopened store shows that the removal was saved and did not just
        // happen in memory.
        QVERIFY(!m_fixture.reopened()->project(id));
        // The files may outlive the call for a moment, so their removal is polled for, unlike the
        // store checks above.
        QTRY_VERIFY_WITH_TIMEOUT(!QFileInfo::exists(folder), pelko::test::kHangLimitMs);
        QTRY_VERIFY_WITH_TIMEOUT(!QFileInfo::exists(source), pelko::test::kHangLimitMs);
        QVERIFY(PendingDelete::load(test::BinFixture::kUser).isEmpty());
        QVERIFY(!AudioHold::info(id));
        QVERIFY(!QFileInfo::exists(AudioHold::holdFolder(id)));
        QCOMPARE(ReviewStore::pendingCascade(test::BinFixture::kUser).contains(uuidText(id)), signedIn);
        QVERIFY(SyncEngine::shared().changeTime(ProcessingCoordinator::changeKey(id)));
    }

    // One call with a pushed and an unpushed recording must split them: the first is parked for
    // the sync to finish, the second is cleaned up on the spot.
    void deleteForeverPushedAndNeverPushed()
    {
        ProcessingCoordinator coordinator;
        m_fixture.signIn();
        MeetingProject *pushed = m_fixture.addRecording(u"Pushed"_s);
        MeetingProject *local = m_fixture.addRecording(u"Local"_s);
        // The summary model and progress are given recognisable values so that they can be found
        // again in the hold's local fields.
        pushed->setSummaryModel(u"model-x"_s);
        pushed->setProgress(1.0);
        QVERIFY(m_fixture.store->save());
        m_fixture.markPushed(*pushed);
        const QUuid pushedID = pushed->id();
        const QUuid localID = local->id();
        const QString pushedSource = m_fixture.sourcePath(*pushed);
        const QString pushedName = *pushed->storedFileName();
        // Links are kept per account and keyed by recording id. Both recordings get one, so the
        // checks can tell the entry that stays from the entry that is revoked.
        Settings::standard().setBytes(u"shareLinks.U1"_s, QJsonDocument(QJsonObject{
            {uuidText(pushedID), QJsonObject{{u"token"_s, u"t-pushed"_s}, {u"url"_s, u"u1"_s}}},
            {uuidText(localID), QJsonObject{{u"token"_s, u"t-local"_s}, {u"url"_s, u"u2"_s}}},
        }).toJson(QJsonDocument::Compact));
        // Sets the server a minute ahead so that the two clocks can be told apart: the pending
        // delete is stamped with this device's now, the hold with now + 60 s.
        learnServerClockAhead();

        coordinator.deleteForever({pushed, local}, *m_fixture.store, false);
        QVERIFY(!m_fixture.reopened()->project(pushedID));
        QVERIFY(!m_fixture.reopened()->project(localID));

        // The pushed one: a pending delete of the trash page, its audio in the hold with its local fields.
        const auto pending = PendingDelete::load(test::BinFixture::kUser);
        QCOMPARE(pending.keys(), QStringList{uuidText(pushedID)});
        QCOMPARE(pending.value(uuidText(pushedID)), (PendingDelete::Entry{m_fixture.clock->now(), false}));
        const QString hold = AudioHold::holdFolder(pushedID);
        // Checked without polling: the pushed recording's audio must already be in the hold, and
        // gone from its old place, when deleteForever returns.
        QVERIFY(QFileInfo::exists(hold + u"/recording/part-1.caf"_s));
        QVERIFY(QFileInfo::exists(hold + u"/source/"_s + pushedName));
        QVERIFY(!QFileInfo::exists(RecordingStore::folderPath(pushedID)));
        QVERIFY(!QFileInfo::exists(pushedSource));
        const std::optional<AudioHold::Info> info = AudioHold::info(pushedID);
        QVERIFY(info);
        QCOMPARE(info->state, AudioHold::State::held);
        QCOMPARE(info->at, std::optional(m_fixture.clock->now().addingTimeInterval(60)));
        QCOMPARE(info->local->summaryModel, std::optional(u"model-x"_s));
        QCOMPARE(info->local->storedFileName, std::optional(pushedName));
        QCOMPARE(info->local->progress, 1.0);
        QVERIFY(!info->leftRecording);
        QVERIFY(!info->leftSource);

        // Review sets and share links of the pushed one are left to the sync; the local one's go now.
        QCOMPARE(ReviewStore::pendingCascade(test::BinFixture::kUser), QSet<QString>{uuidText(localID)});
        QCOMPARE(QJsonDocument::fromJson(*Settings::standard().bytesValue(u"shareLinks.U1"_s)).object().keys(),
                 QStringList{uuidText(pushedID)});
        // The unpushed recording's link leaves the list, but its token is queued for revoking,
        // since the link itself still has to be withdrawn.
        QCOMPARE(Settings::standard().stringListValue(u"shareLinks.pendingRevoke.U1"_s),
                 std::optional(QStringList{u"t-local"_s}));
        QTRY_VERIFY_WITH_TIMEOUT(!QFileInfo::exists(RecordingStore::folderPath(localID)), pelko::test::kHangLimitMs);
    }

    void deletionStaysInsideTheAppFolders()
    {
        ProcessingCoordinator coordinator;
        MeetingProject *project = m_fixture.addRecording();
        const QUuid id = project->id();
        // A stored name that tries to climb out of the Sources folder, and a recording folder replaced by a link to
        // a folder elsewhere.
        const QString outsideFile = appSupportFolder() + u"/keep.txt"_s;
        QFile keep(outsideFile);
        QVERIFY(keep.open(QIODevice::WriteOnly));
        keep.write("keep");
        keep.close();
        project->setStoredFileName(u"../../keep.txt"_s);
        const QString elsewhere = m_fixture.folder->filePath(u"elsewhere"_s);
        QVERIFY(QDir().mkpath(elsewhere));
        QFile other(elsewhere + u"/notes.txt"_s);
        QVERIFY(other.open(QIODevice::WriteOnly));
        other.close();
        // QFile::link does not replace something that exists, so the real folder has to go before
        // the link can take its path.
        QVERIFY(QDir(RecordingStore::folderPath(id)).removeRecursively());
        QVERIFY(QFile::link(elsewhere, RecordingStore::folderPath(id)));

        coordinator.deleteForever({project}, *m_fixture.store, false);
        // Asks about the link itself. QFileInfo::exists would follow it and answer for the folder
        // it points to, which has to survive.
        QTRY_VERIFY_WITH_TIMEOUT(!QFileInfo(RecordingStore::folderPath(id)).isSymLink(), pelko::test::kHangLimitMs);
        QVERIFY(QFileInfo::exists(elsewhere + u"/notes.txt"_s));
        QVERIFY(QFileInfo::exists(outsideFile));
    }

    // Without a reply there is no server time at all, rather than a fallback to this device's. A 3
    // s difference is treated as none, while -120 s shifts the result by the full two minutes.
    void serverNowWaitsForAReply()
    {
        QVERIFY(!ProcessingCoordinator::serverNow());
        m_fixture.learnServerClock(3); // within the tolerance: no offset, but known
        QCOMPARE(ProcessingCoordinator::serverNow(), std::optional(m_fixture.clock->now()));
        m_fixture.learnServerClock(-120);
        QCOMPARE(ProcessingCoordinator::serverNow(), std::optional(m_fixture.clock->now().addingTimeInterval(-120)));
    }

private:
    void learnServerClockAhead() { m_fixture.learnServerClock(60); }

    test::BinFixture m_fixture;
};

// The .moc include that follows is needed because a Q_OBJECT class is defined in this source file
// and not in a header.
PELKO_TEST(BinDeletionTest)
#include "tst_bin_deletion.moc"

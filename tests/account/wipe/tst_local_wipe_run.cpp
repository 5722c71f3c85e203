/*
 * Tests the steps around the file removal: the list of pending plans in Settings, clearing a
 * user's settings, the busy check and the run itself. A plan is made from the user's store, saved
 * as pending, and dropped once its run has finished or the user signs in again. A run that finds a
 * recording or a processing task under way leaves the plan for later. Settings, the snackbar and
 * the key storage are shared by the process, so cases reset them or clear up what they rely on.
 */
#include "account/account_store.h"
#include "account/account_store_fixture.h"
#include "account/wipe/local_wipe_files.h"
#include "account/wipe/local_wipe_run.h"
#include "core/clock.h"
#include "core/settings.h"
#include "core/snackbar_center.h"
#include "local_wipe_home.h"
#include "processing/processing_coordinator.h"
#include "platform/in_memory_key_storage.h"
#include "platform/keychain_store.h"
#include "recording/recording_controller.h"
#include "support/test_registry.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTest>
#include <QUrl>

using namespace pelko;
using namespace pelko::test;
using namespace Qt::StringLiterals;

namespace tst_local_wipe_run_detail {

// Makes setPhase public, so a test can put the recorder into any phase without recording anything.
class PhasedRecorder : public RecordingController
{
public:
    using RecordingController::setPhase;
};

// Draws a new recording id on each call, so two plans for the same user differ and a test can tell
// which one was saved.
LocalWipe::Plan planFor(const QString &user)
{
    LocalWipe::Plan plan;
    plan.userID = user;
    plan.recordings = {QUuid::createUuid()};
    plan.stored = {u"Week 1.pdf"_s};
    return plan;
}

} // namespace tst_local_wipe_run_detail

class LocalWipeRunTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void pendingListKeepsOnePlanPerUserInOrder()
    {
        WipeHome home;
        using tst_local_wipe_run_detail::planFor;
        const LocalWipe::Plan first = planFor(u"a"_s);
        LocalWipe::addPending(first);
        LocalWipe::addPending(planFor(u"b"_s));
        const LocalWipe::Plan again = planFor(u"a"_s);
        // Replaces the user's older plan and moves to the end: the list goes from a, b to b and
        // the new a.
        LocalWipe::addPending(again);
        const QList<LocalWipe::Plan> plans = LocalWipe::loadPending();
        QCOMPARE(plans.size(), 2);
        QCOMPARE(plans[0].userID, u"b"_s);
        QCOMPARE(plans[1], again);
        // Seven keys, ids as upper-case text.
        const QJsonObject json = QJsonDocument::fromJson(*Settings::standard().bytesValue(LocalWipe::kPendingKey))
                                     .array()
                                     .at(1)
                                     .toObject();
        QCOMPARE(json.size(), 7);
        QCOMPARE(json.value(u"recordings"_s).toArray().first().toString(), LocalWipe::idText(*again.recordings.begin()));

        // Counts the writes to Settings from here on. Cancelling for a user without a plan must
        // not save the unchanged list again.
        QSignalSpy writes(&Settings::standard(), &Settings::valueChanged);
        LocalWipe::cancelPending(u"nobody"_s);
        QCOMPARE(writes.size(), 0);
        LocalWipe::removePending(u"a"_s);
        LocalWipe::removePending(u"b"_s);
        // Removing the last plan removes the key as well instead of leaving an empty list behind.
        QVERIFY(!Settings::standard().contains(LocalWipe::kPendingKey));
    }

    // Covers a value that is not accepted and then a missing key. In both cases loadPending
    // returns no plan rather than one with a default filled in, since a plan decides what gets
    // deleted.
    void aListThatDoesNotDecodeIsEmpty()
    {
        WipeHome home;
        QJsonObject plan = tst_local_wipe_run_detail::planFor(u"a"_s).toJson();
        plan.insert(u"watch"_s, 3);
        Settings::standard().setBytes(LocalWipe::kPendingKey, QJsonDocument(QJsonArray{plan}).toJson());
        QVERIFY(LocalWipe::loadPending().isEmpty());
        plan.remove(u"watch"_s);
        Settings::standard().setBytes(LocalWipe::kPendingKey, QJsonDocument(QJsonArray{plan}).toJson());
        QVERIFY(LocalWipe::loadPending().isEmpty());
    }

    void clearDefaultsTakesTheUsersKeysOnly()
    {
        WipeHome home;
        Settings &settings = Settings::standard();
        const LocalWipe::Plan plan = tst_local_wipe_run_detail::planFor(u"u"_s);
        const QString id = LocalWipe::idText(*plan.recordings.begin());
        // Three forms belong to the user: keys ending in the user's id, the same with
        // ".unreadable" after it, and keys ending in the id of a recording from the plan.
        const QStringList gone{u"events.done.u"_s, u"timetable.u"_s, u"avatar.animal.u"_s, u"terms.seen.u"_s,
                               u"trash.pendingDelete.u"_s, u"events.manual.u.unreadable"_s, u"autoFile."_s + id,
                               u"liveNotes.base."_s + id};
        // These sit close to the user's keys: another user's id, the notes on who claimed the
        // earlier data, and a key with no user at all.
        const QStringList kept{u"events.done.v"_s, u"library.legacyClaimedBy"_s, u"events.legacyClaimedBy"_s,
                               u"events.done"_s};
        for (const QString &key : gone + kept)
            settings.setString(key, u"x"_s);
        // This list is shared between recordings, so it is filtered and not removed. Just the
        // entry that starts with the plan's recording id goes; the number, which is no path, stays
        // in its place.
        settings.setList(u"files.exportedParts"_s, QVariantList{QVariant(id + u"/part-1.m4a"_s), QVariant(7), QVariant(u"OTHER/part.m4a"_s)});
        LocalWipe::clearDefaults(plan, settings);
        for (const QString &key : gone)
            QVERIFY2(!settings.contains(key), qPrintable(key));
        for (const QString &key : kept)
            QVERIFY2(settings.contains(key), qPrintable(key));
        QCOMPARE(*settings.listValue(u"files.exportedParts"_s), (QVariantList{QVariant(7), QVariant(u"OTHER/part.m4a"_s)}));
    }

    void aFullRunRemovesTheContentAndShowsTheToast()
    {
        WipeHome home;
        AccountStore store(QUrl(u"http://127.0.0.1:9"_s));
        ProcessingCoordinator coordinator;
        const QUuid id = QUuid::createUuid();
        WipeHome::addProjects(u"gone"_s, {{id, u"Week 1.pdf"_s}});
        // The plan has to be made while the store still exists, because the ids and file names
        // come from it.
        std::optional<LocalWipe::Plan> plan = LocalWipe::makePlan(u"gone"_s);
        QVERIFY(plan);
        QCOMPARE(plan->recordings, QSet<QUuid>{id});
        QCOMPARE(plan->stored, QSet<QString>{u"Week 1.pdf"_s});
        QVERIFY(plan->onlyAccount);
        home.addRecordingFolders(id);
        WipeHome::write(home.support(u"Sources/Week 1.pdf"_s));
        WipeHome::write(home.support(u"Accounts/gone/sync-state.json"_s), "{}");
        Settings::standard().setString(u"timetable.gone"_s, u"x"_s);
        LocalWipe::addPending(*plan);

        {
            // Busy: nothing happens and the plan stays.
            tst_local_wipe_run_detail::PhasedRecorder recorder;
            // The busy check below is not handed this recorder; it has to find it by itself. A
            // paused recording counts as busy, as its audio is still being written to the folders.
            recorder.setPhase(RecordingController::Phase::paused);
            QVERIFY(LocalWipe::isBusy(&coordinator));
            LocalWipe::run(*plan, store, &coordinator);
            QVERIFY(home.hasRecordingFolders(id));
            QVERIFY(!SnackbarCenter::shared().current());
            // The plan must survive a refused run, or the content would never be removed later.
            QCOMPARE(LocalWipe::loadPending().size(), 1);
            recorder.setPhase(RecordingController::Phase::finished);
            QVERIFY(!LocalWipe::isBusy(&coordinator));
        }

        LocalWipe::resumePending(store, &coordinator);
        // The user is marked before resumePending returns, while the removal itself ends later.
        // That mark keeps the second call from starting another run for the same plan.
        QVERIFY(LocalWipe::inProgress().contains(u"gone"_s));
        LocalWipe::resumePending(store, &coordinator); // under way: starts nothing
        // Runs the event loop while waiting, which the rest of the run needs in order to finish.
        QTRY_VERIFY(!LocalWipe::inProgress().contains(u"gone"_s));
        QVERIFY(home.hasNoRecordingFolder(id));
        QVERIFY(!WipeHome::exists(home.support(u"Accounts/gone"_s)));
        QVERIFY(!WipeHome::exists(home.support(u"Sources/Week 1.pdf"_s)));
        QVERIFY(!Settings::standard().contains(u"timetable.gone"_s));
        QVERIFY(LocalWipe::loadPending().isEmpty());
        QVERIFY(SnackbarCenter::shared().current());
        // The text depends on the application's language, so either one is accepted. Just the
        // beginning is compared, which leaves room for more text after it.
        QVERIFY(SnackbarCenter::shared().current()->message.startsWith(u"Content on this device was deleted."_s)
                || SnackbarCenter::shared().current()->message.startsWith(u"这台设备上的内容已删除"_s));
    }

    void busyWhileRecordingOrProcessing_data()
    {
        QTest::addColumn<RecordingController::Phase>("phase");
        QTest::addColumn<bool>("busy");
        using Phase = RecordingController::Phase;
        // Busy covers the phases from starting to stopping; before and after them the recorder
        // holds nothing that a wipe could disturb.
        QTest::newRow("idle") << Phase::idle << false;
        QTest::newRow("starting") << Phase::starting << true;
        QTest::newRow("recording") << Phase::recording << true;
        QTest::newRow("paused") << Phase::paused << true;
        QTest::newRow("stopping") << Phase::stopping << true;
        QTest::newRow("finished") << Phase::finished << false;
    }
    void busyWhileRecordingOrProcessing()
    {
        QFETCH(RecordingController::Phase, phase);
        QFETCH(bool, busy);
        tst_local_wipe_run_detail::PhasedRecorder recorder;
        recorder.setPhase(phase);
        QCOMPARE(LocalWipe::isBusy(&recorder, nullptr), busy);
        // Without a recorder and a coordinator there is nothing that could be busy, so null is a
        // valid argument for both.
        QCOMPARE(LocalWipe::isBusy(nullptr, nullptr), false);
    }

    void busyWhileATaskIsHeld()
    {
        WipeHome home;
        const QUuid id = QUuid::createUuid();
        WipeHome::addProjects(u"held"_s, {{id}});
        LibraryStore &store = LibraryContainer::shared().container(u"held"_s);
        const auto projects = store.fetchProjects();
        QVERIFY(projects && projects->size() == 1);
        MeetingProject *project = projects->first();

        ProcessingCoordinator coordinator;
        QVERIFY(!LocalWipe::isBusy(nullptr, &coordinator));
        // The task runs until it is cancelled.
        coordinator.setTaskRun([](MeetingProject &, LibraryStore &, bool, CancelToken cancel) -> QCoro::Task<> {
            // Far longer than the test, so it is the cancel token that ends the task and not the
            // clock.
            co_await Clock::shared().sleep(std::chrono::hours(24), cancel);
        });
        coordinator.start(*project, store, false);
        QVERIFY(LocalWipe::isBusy(nullptr, &coordinator));
        coordinator.cancel(*project);
        // cancel() asks the task to stop; the task leaves the list once the event loop has let it
        // end, hence the wait.
        QTRY_VERIFY(coordinator.tasks().isEmpty());
        QVERIFY(!LocalWipe::isBusy(nullptr, &coordinator));
    }

    // A user who signs in again before the wipe has run keeps the content. Two things guard this:
    // signing in drops the pending plan, and the run itself checks whether the user is back.
    void signingInBeforeTheRunRemovesThePlanOnly()
    {
        WipeHome home;
        // An earlier case may have left its toast showing, and the check below that none appears
        // would then fail.
        if (const auto &toast = SnackbarCenter::shared().current())
            SnackbarCenter::shared().dismiss(toast->id);
        // Keeps the session in memory, away from the system's key storage. The cache is cleared
        // afterwards so that nothing read from the previous storage is used.
        KeychainStore::setStorage(std::make_shared<InMemoryKeyStorage>());
        KeychainStore::clearCacheForTesting();
        AccountStore store(QUrl(u"http://127.0.0.1:9"_s));
        ProcessingCoordinator coordinator;
        const QUuid id = QUuid::createUuid();
        WipeHome::addProjects(u"back"_s, {{id}});
        const std::optional<LocalWipe::Plan> plan = LocalWipe::makePlan(u"back"_s);
        QVERIFY(plan);
        home.addRecordingFolders(id);
        LocalWipe::addPending(*plan);

        store.adoptSession(makeSession(u"tok-back"_s, userJson(u"back"_s)));
        QVERIFY(LocalWipe::loadPending().isEmpty());
        // The run that was queued for after the deletion finds the user back and removes nothing.
        LocalWipe::RemovingRunner().run(*plan, store, &coordinator);
        // The runner got its own copy of the plan, so an empty pending list alone would not have
        // stopped it.
        QVERIFY(home.hasRecordingFolders(id));
        QVERIFY(WipeHome::exists(home.support(u"Accounts/back"_s)));
        QVERIFY(!SnackbarCenter::shared().current());
        QVERIFY(!LocalWipe::inProgress().contains(u"back"_s));
        // The saved session and its copy in the process outlive this case, so both are removed;
        // otherwise a later case would start with this user signed in.
        KeychainStore::remove(KeychainStore::Key::accountSession);
        AccountSession::forgetProcessCopy();
    }
};

PELKO_TEST(LocalWipeRunTest)
#include "tst_local_wipe_run.moc"

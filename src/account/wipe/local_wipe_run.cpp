/*
 * Carries out a stored plan to wipe one signed-out user's content from this device. A run checks
 * that it may start, detaches the loaded stores and clears settings, removes the account's small
 * files on the calling thread, then hands the recordings to a pool thread and returns to the
 * application's thread to report. The in-process set of users keeps two runs for one user apart,
 * while the plan stays stored after a busy check or a partial failure, so that a later resume
 * starts over.
 */
#include "account/wipe/local_wipe_run.h"

#include "account/account_store.h"
#include "account/avatars/avatar_store.h"
#include "account/wipe/local_wipe_files.h"
#include "core/bilingual_text.h"
#include "core/settings.h"
#include "core/snackbar_center.h"
#include "events/events_state.h"
#include "library/library_container.h"
#include "processing/processing_coordinator.h"
#include "recording/recording_controller.h"
#include "review/practice_vault.h"
#include "review/review_store.h"
#include "sync/sync_state_file.h"
#include "timetable/import/timetable_import_center.h"
#include "timetable/timetable_store.h"

#include <QCoreApplication>
#include <QFuture>
#include <QPointer>
#include <QThreadPool>
#include <QVariantList>
#include <QtConcurrentRun>

using namespace Qt::StringLiterals;

namespace pelko {

namespace local_wipe_run_detail {

// Each prefix is joined with the whole user id to name exactly one key: "events.done." and user u1
// give "events.done.u1". Longer names under the same stem therefore need their own entry.
const QStringList &userKeyPrefixes()
{
    // The per-user keys of the pieces whose content the wipe removes; the last ones are left behind otherwise
    // although the toast says the account's content on this device is gone.
    static const QStringList prefixes{
        u"events.done."_s,           u"events.manual."_s,          u"events.hidden."_s,
        u"timetable."_s,             u"feedback.draft."_s,         u"review.pendingCascade."_s,
        u"events.dedupe.checked."_s, u"events.dedupe.fails."_s,    u"avatar.animal."_s,
        u"avatar.animal.synced."_s,  u"marketing.pendingChoice."_s, u"terms.pendingAck."_s,
        u"terms.seen."_s,            u"shareLinks."_s,             u"shareLinks.pendingRevoke."_s,
        u"trash.pendingDelete."_s,   u"look.theme."_s,             u"look.icon."_s};
    return prefixes;
}

// The recently opened list is shared by all accounts: only the user's recordings leave it.
void dropRecentlyOpened(const QSet<QString> &recordings, Settings &settings)
{
    const QString key = u"today.recentOpened"_s;
    const std::optional<QStringList> opened = settings.stringListValue(key);
    if (!opened)
        return;
    QStringList kept;
    for (const QString &entry : *opened) {
        // The entry is upper-cased before the look-up, so the set has to hold upper-case ids for a
        // match.
        if (!recordings.contains(entry.toUpper()))
            kept.append(entry);
    }
    if (kept.size() != opened->size())
        settings.setStringList(key, kept);
}

void finish(const QString &userID)
{
    // From here on a resume may start this user again if the plan is still stored.
    LocalWipe::inProgress().remove(userID);
}

void unload(const LocalWipe::Plan &plan)
{
    const QString &user = plan.userID;
    if (RecordingController *recorder = RecordingController::shared())
        recorder->reset();
    // This store and the next two are emptied only while they hold this user; another account
    // loaded by now keeps its data.
    if (EventsState::shared().userID() == user)
        EventsState::shared().load(std::nullopt);
    if (TimetableStore::shared().userID() == user)
        TimetableStore::shared().load(std::nullopt);
    if (ReviewStore *review = ReviewStore::current(); review && review->userID() == user)
        review->load(std::nullopt);
    for (const QUuid &id : plan.practice)
        PracticeVault::removeLegacy(LocalWipe::idText(id)); // failures are retried by the file removal
    AvatarStore::shared().removeAvatar(user);
    TimetableImportCenter::shared().discardPending(user);
    SyncStateFile::bumpWipeGeneration(user);
    LibraryContainer::shared().retire(user);
    // What is removed is not kept for a signed-out user either.
    LibraryContainer::release(user);
    LocalWipe::clearDefaults(plan, Settings::standard());
}

// Failures of both stages arrive together: one account file and two recording items left give a
// count of 3. The plan then stays stored, which is what lets the next resume try again.
void conclude(const LocalWipe::Plan &plan, const QStringList &failed)
{
    if (failed.isEmpty()) {
        LocalWipe::removePending(plan.userID);
        SnackbarCenter::shared().show(bilingualText(u"这台设备上的内容已删除。账户将在 7 天后删除，期间登录可恢复"_s,
                                                    u"Content on this device was deleted. Account deletes in 7 days. "
                                                    u"Sign in to keep it."_s),
                                      {}, LocalWipe::kToastSeconds);
    } else {
        LocalWipe::showItemsLeft(int(failed.size()));
    }
    finish(plan.userID);
}

} // namespace local_wipe_run_detail

bool LocalWipe::isBusy(const RecordingController *recorder, const ProcessingCoordinator *coordinator)
{
    if (recorder) {
        using Phase = RecordingController::Phase;
        switch (recorder->phase()) {
        case Phase::starting:
        case Phase::recording:
        case Phase::paused:
        case Phase::stopping: return true;
        case Phase::idle:
        case Phase::finished: break;
        }
    }
    return coordinator && !coordinator->tasks().isEmpty();
}

bool LocalWipe::isBusy(const ProcessingCoordinator *coordinator)
{
    return isBusy(RecordingController::shared(), coordinator);
}

QSet<QString> &LocalWipe::inProgress()
{
    static QSet<QString> users;
    return users;
}

void LocalWipe::clearDefaults(const Plan &plan, Settings &settings)
{
    const QString &user = plan.userID;
    QStringList keys;
    for (const QString &prefix : local_wipe_run_detail::userKeyPrefixes())
        keys << prefix + user;
    keys << u"events.manual."_s + user + u".unreadable"_s;
    // Read before the claim is emptied below; afterwards the comparison would fail and these keys,
    // which carry no user id, would stay.
    if (settings.stringValue(u"events.legacyClaimedBy"_s) == user)
        keys << u"events.done"_s << u"events.manual"_s;
    QSet<QString> texts;
    for (const QUuid &id : plan.recordings) {
        const QString text = idText(id);
        texts.insert(text);
        keys << u"autoFile."_s + text << u"autoFile.state."_s + text << u"autoFile.userPicked."_s + text
             << u"liveNotes.base."_s + text;
    }
    const Settings::WriteBatch batch(settings);
    for (const QString &key : std::as_const(keys)) {
        if (settings.contains(key))
            settings.remove(key);
    }
    // Keys that name the user as their value. The two legacy claims stay settled, so that no later account takes
    // over what the earlier versions left, but no longer name anyone.
    if (settings.stringValue(u"look.lastUserID"_s) == user)
        settings.remove(u"look.lastUserID"_s);
    if (settings.stringValue(u"library.legacyPendingFor"_s) == user)
        settings.remove(u"library.legacyPendingFor"_s);
    for (const QString &claim : {u"library.legacyClaimedBy"_s, u"events.legacyClaimedBy"_s}) {
        if (settings.stringValue(claim) == user)
            settings.setString(claim, QString());
    }
    local_wipe_run_detail::dropRecentlyOpened(texts, settings);
    const QString exported = u"files.exportedParts"_s;
    const std::optional<QVariantList> parts = settings.listValue(exported);
    if (!parts)
        return;
    QVariantList kept;
    bool allTexts = true;
    // An entry belongs to a wiped recording when the text before its first slash is that id: with
    // A wiped, "A/2" and a bare "A" go, while "B/2" stays.
    for (const QVariant &part : *parts) {
        // Entries that are not texts are no recording's; they stay as they are.
        if (part.typeId() == QMetaType::QString && texts.contains(part.toString().section(u'/', 0, 0)))
            continue;
        allTexts = allTexts && part.typeId() == QMetaType::QString;
        kept.append(part);
    }
    if (kept.size() == parts->size())
        return;
    // Only the kept entries decide the form. Dropping "A/2" from "A/2", 7, "B/1" leaves a number,
    // so the list is written back as mixed values; without the 7 it is written as texts.
    if (allTexts) {
        QStringList list;
        for (const QVariant &part : std::as_const(kept))
            list.append(part.toString());
        settings.setStringList(exported, list);
    } else {
        settings.setList(exported, kept);
    }
}

void LocalWipe::run(const Plan &plan, AccountStore &store, ProcessingCoordinator *coordinator)
{
    namespace detail = local_wipe_run_detail;
    const QString user = plan.userID;
    if (inProgress().contains(user))
        return;
    // Marked before the checks, so every return below has to go through finish; a user left in the
    // set would be skipped by each resume until the process ends.
    inProgress().insert(user);
    // Signing in again calls this wipe off: the plan is dropped, not just put off.
    if (store.user() && store.user()->id == user) {
        removePending(user);
        detail::finish(user);
        return;
    }
    if (!loadPending().contains(plan)) {
        removePending(user);
        detail::finish(user);
        return;
    }
    // Unlike in the two cases above, the plan stays stored, so the wipe is only postponed.
    if (isBusy(coordinator)) {
        detail::finish(user);
        return;
    }
    detail::unload(plan);
    const Report own = removeAccountFiles(plan, Roots::current());
    // The plan is copied into the task because the caller's one, such as the loop variable in
    // resumePending, may be gone before the worker reads it.
    QFuture<Report> recordings =
        QtConcurrent::run(QThreadPool::globalInstance(), [plan] { return removeRecordings(plan, Roots::current()); });
    // Continues on the application object's thread, since conclude shows messages and changes the
    // in-progress set, which has no lock.
    recordings.then(QCoreApplication::instance(), [plan, failed = own.failed](const Report &report) {
        local_wipe_run_detail::conclude(plan, failed + report.failed);
    });
}

void LocalWipe::resumePending(AccountStore &store, ProcessingCoordinator *coordinator)
{
    for (const Plan &plan : loadPending()) {
        // Tested before the signed-in case, so signing in during a wipe leaves the stored plan to
        // conclude.
        if (inProgress().contains(plan.userID))
            continue;
        if (store.user() && store.user()->id == plan.userID) {
            removePending(plan.userID);
            continue;
        }
        run(plan, store, coordinator);
    }
}

void LocalWipe::RemovingRunner::run(const Plan &plan, AccountStore &store, ProcessingCoordinator *coordinator)
{
    // The qualified name is needed: a bare run would find this method and recurse without end.
    LocalWipe::run(plan, store, coordinator);
}

void LocalWipe::RemovingRunner::reportLibraryUnreadable()
{
    presentLibraryUnreadable();
}

} // namespace pelko

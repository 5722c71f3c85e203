/*
 * Takes recordings into the bin, back out of it and out of the store for good. Both binning and
 * deleting first stop the project's processing and translation, then note the change for the sync
 * engine. Permanent deletion splits the recordings by whether the sync bookkeeping knows them:
 * known ones have their audio put in the hold, the others lose their files at once.
 * removeRecordingData() does the removal for both deletion paths and leaves saving to its caller.
 */
#include "processing/processing_coordinator.h"

#include "account/account_session.h"
#include "audio/playback/transcript_player.h"
#include "core/bilingual_text.h"
#include "core/clock.h"
#include "core/snackbar_center.h"
#include "core/stored_json.h"
#include "integrations/cloudaudio/audio_cloud_sync.h"
#include "integrations/share_link_store.h"
#include "library/file_store.h"
#include "library/library_store.h"
#include "model/meeting_project.h"
#include "processing/processing_run.h"
#include "review/review_store.h"
#include "sync/audio_hold.h"
#include "sync/pending_delete.h"
#include "sync/recording_payload.h"
#include "sync/sync_api.h"
#include "sync/sync_engine.h"
#include "sync/sync_state_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFuture>
#include <QMutexLocker>
#include <QtConcurrent/qtconcurrenttask.h>

using namespace Qt::StringLiterals;

namespace pelko {

namespace processing_coordinator_bin_detail {

// File removal runs behind everything the user waits for.
constexpr int kFileRemovalPriority = -1;

// Raw pointers would dangle if a project were destroyed before its turn or before the undo is
// pressed; guarded ones turn null, which the isAlive() checks can test.
QList<QPointer<MeetingProject>> guarded(const QList<MeetingProject *> &projects)
{
    QList<QPointer<MeetingProject>> result;
    for (MeetingProject *project : projects)
        result.append(QPointer<MeetingProject>(project));
    return result;
}

// The recording folder, or only the link when something put a link in its place: removal never follows a link
// out of the application's folders.
void removeRecordingFolder(const QUuid &id)
{
    const QString folder = FileStore::recordingFolder(id);
    if (QFileInfo(folder).isSymLink())
        QFile::remove(folder);
    else
        QDir(folder).removeRecursively();
}

} // namespace processing_coordinator_bin_detail

QString ProcessingCoordinator::changeKey(const QUuid &id)
{
    return u"recording/"_s + uuidText(id);
}

std::optional<Date> ProcessingCoordinator::serverNow()
{
    return SyncAPI::clock().serverNow();
}

// Shared by binning and both deletions. cancel() only asks the task to stop, so the task may still
// be registered on return. Clearing the mark that restoreFromBin() sets keeps an earlier restore
// from standing against the new removal.
void ProcessingCoordinator::stopProjectWork(MeetingProject &project)
{
    cancel(project);
    removeTranslationRunner(project.id());
    PendingDelete::clearRestoreMark(project.id());
}

void ProcessingCoordinator::moveToBin(const QList<MeetingProject *> &projects, LibraryStore &context)
{
    if (projects.isEmpty())
        return;
    // Collected before binRecording() runs, because that stops the project's work and so may end
    // its waiting, and the undo could no longer tell which summaries to restart.
    QSet<QUuid> wereWaiting;
    for (const MeetingProject *project : projects) {
        if (m_waiting.contains(project->id()))
            wereWaiting.insert(project->id());
    }
    for (MeetingProject *project : projects)
        binRecording(*project, context);

    // One recording is named in the singular.
    const QString message = projects.size() == 1
        ? bilingualText(u"已删除 1 条录音"_s, u"Deleted 1 recording"_s)
        : appLocalized(CatalogueKey(u"已删除 %lld 条录音"_s, {QString::number(projects.size())}));
    // Runs later, if at all, so it holds guarded pointers and its own copy of the waiting ids.
    // Projects that have gone by then are skipped and the rest are still restored.
    auto undo = [binned = processing_coordinator_bin_detail::guarded(projects),
                 context = QPointer<LibraryStore>(&context), coordinator = QPointer<ProcessingCoordinator>(this),
                 wereWaiting] {
        for (const QPointer<MeetingProject> &project : binned) {
            if (!ProcessingRun::isAlive(project, context))
                continue;
            if (coordinator)
                coordinator->restoreFromBin(*project, *context);
            // Binned during its grace window: it goes through the window and the summary as if it had just ended.
            if (coordinator && wereWaiting.contains(project->id()) && !project->summaryData()
                && project->hasTranscript())
                coordinator->start(*project, *context, true);
        }
    };
    SnackbarCenter::shared().show(message, std::move(undo), kBinToastSeconds);
}

void ProcessingCoordinator::binRecording(MeetingProject &project, LibraryStore &context)
{
    stopProjectWork(project);
    // One reading of the clock serves both the bin date and the noted change, so the two agree.
    const Date now = Clock::shared().now();
    project.setDeletedAt(now);
    SyncEngine::shared().noteChanges({changeKey(project.id())}, now, true, false);
    (void)context.save(); // the bin date stands in memory; the next save takes it along
}

// Does not resume processing; the undo in moveToBin() does that for the projects it found waiting.
void ProcessingCoordinator::restoreFromBin(MeetingProject &project, LibraryStore &context)
{
    project.setDeletedAt(std::nullopt);
    PendingDelete::markRestored({project.id()});
    SyncEngine::shared().noteChanges({changeKey(project.id())}, Clock::shared().now(), true, false);
    (void)context.save();
}

void ProcessingCoordinator::deleteForever(const QList<MeetingProject *> &projects, LibraryStore &context,
                                          bool automatic)
{
    const QList<QPointer<MeetingProject>> given = processing_coordinator_bin_detail::guarded(projects);
    const QPointer<LibraryStore> store(&context);
    const std::optional<QString> userID = AccountSession::storedUserID();
    // Signed out, or without readable bookkeeping, the server counts as never having seen any recording.
    const ItemFingerprints hashes = userID ? SyncStateFile::load(*userID).hashes : ItemFingerprints();

    // The ids are listed once each even if a project is given twice. A project without a hash
    // under its change key stays out and is treated as never synced.
    QList<QUuid> syncedIDs;
    for (const QPointer<MeetingProject> &project : given) {
        if (ProcessingRun::isAlive(project, store) && hashes.contains(changeKey(project->id()))
            && !syncedIDs.contains(project->id()))
            syncedIDs.append(project->id());
    }
    const QSet<QUuid> synced(syncedIDs.cbegin(), syncedIDs.cend());
    const Date now = Clock::shared().now();
    // Recorded before any project leaves the store, while the ids of the synced ones are still
    // being gathered from live projects.
    if (userID && !automatic)
        PendingDelete::mark(syncedIDs, *userID, now, false);

    QList<QUuid> removed;
    for (const QPointer<MeetingProject> &project : given) {
        if (!ProcessingRun::isAlive(project, store))
            continue;
        // Copied out first: the project must not be used after removeRecordingData(), but its id
        // is still needed for the clean-up below.
        const QUuid id = project->id();
        removed.append(id);
        stopProjectWork(*project);
        SyncEngine::shared().noteChanges({changeKey(id)}, now, false, false);
        removeRecordingData(*project, context, synced.contains(id));
    }
    // After a failed save the reviews and share links stay as they are and no sync is scheduled
    // from here.
    if (!context.save())
        return;

    // Of three deleted recordings with one synced, the other two land here. Their reviews are
    // removed in either mode, their share links revoked only when the deletion is not automatic.
    QList<QUuid> notSynced;
    for (const QUuid &id : std::as_const(removed)) {
        if (!synced.contains(id))
            notSynced.append(id);
    }
    ReviewStore::cascadeInCurrentStore(notSynced, userID);
    if (!automatic)
        ShareLinkStore::shared().revokeLinks(notSynced);
    SyncEngine::shared().scheduleSoon();
}

// Works without a coordinator too, as then there is no task or runner to stop. The removal is not
// saved here, so the caller has to save.
void ProcessingCoordinator::deleteRecordingLocally(MeetingProject &project, LibraryStore &context, bool keepAudio)
{
    if (ProcessingCoordinator *coordinator = current())
        coordinator->stopProjectWork(project);
    removeRecordingData(project, context, keepAudio);
}

void ProcessingCoordinator::removeRecordingData(MeetingProject &project, LibraryStore &context, bool holdAudio)
{
    const QUuid id = project.id();
    if (ProcessingCoordinator *coordinator = current())
        coordinator->removeTranslationRunner(id);
    // Makes the player let go of the recording before its audio is moved or deleted.
    TranscriptPlayer::shared().unload(id);

    // Read now, like the id, because the clean-up task at the end runs when the project is no
    // longer there to ask.
    const std::optional<QString> storedName = project.storedFileName();
    if (holdAudio) {
        const std::optional<QString> sourceFile =
            storedName ? std::optional(FileStore::storedFilePath(*storedName)) : std::nullopt;
        AudioHold::Info info;
        info.state = AudioHold::State::held;
        // The payload is built from the project, so this has to come before the project is removed
        // from the store.
        info.local = RecordingPayload(project, true).local;
        // One lock covers both the move into the hold and the writing of its info, so that other
        // holders of the lock do not meet one without the other. `at` stays empty while the
        // server's time is unknown.
        QMutexLocker locker(&AudioHold::lock());
        info.at = serverNow();
        AudioHold::hold(id, FileStore::recordingFolder(id), sourceFile, info);
        AudioHold::setInfo(id, info);
    } else {
        AudioCloudSync::shared().forget(id);
    }

    context.remove(&project);

    if (!holdAudio) {
        // The task captures only the id and the file name, never the project. Nobody waits for it,
        // and letting go of the future neither cancels nor blocks it.
        QFuture<void> removal = QtConcurrent::task([id, storedName] {
                                    (void)FileStore::removeStoredFile(storedName); // a missing file is no matter
                                    processing_coordinator_bin_detail::removeRecordingFolder(id);
                                })
                                    .withPriority(processing_coordinator_bin_detail::kFileRemovalPriority)
                                    .spawn();
        Q_UNUSED(removal);
    }
}

} // namespace pelko

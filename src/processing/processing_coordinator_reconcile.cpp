/*
 * Empties the bin of recordings whose window has passed, but only where the server's copy agrees
 * or the server never had one. reconcileBin collects the due ids and fetches them from the server
 * in batches; for each reply purgeBatch compares the items with the stored hashes, records the
 * confirmed deletions as pending, and returns what deleteForever then removes. Local state is read
 * again after each reply, since it can change while the request is under way. Whatever is not
 * confirmed stays in the bin for a later pass.
 */
#include "processing/processing_coordinator.h"

#include "account/account_session.h"
#include "core/stored_json.h"
#include "library/library_store.h"
#include "model/meeting_project.h"
#include "platform/api_base_url.h"
#include "sync/audio_hold.h"
#include "sync/pending_delete.h"
#include "sync/recording_payload.h"
#include "sync/sync_api.h"
#include "sync/sync_state_file.h"

#include <QHash>
#include <cmath>
#include <map>

using namespace Qt::StringLiterals;

namespace pelko {

namespace processing_coordinator_reconcile_detail {

// The date a confirmed purge counts from: the server's last change of its copy, cut to a whole second, plus one.
std::optional<Date> confirmedPurgeDate(const MeetingProject &project, const SyncAPI::Item &item,
                                       const QString &storedHash)
{
    // The hash of the present content must equal the one stored for this id; a hash that cannot be
    // computed counts as a change.
    const std::optional<QString> localHash = contentHashOfRecording(RecordingPayload(project, false));
    if (!localHash || *localHash != storedHash)
        return std::nullopt; // changed here since the last push: this device's copy decides
    if (item.deleted || !item.modifiedAt)
        return std::nullopt;
    const std::optional<RecordingPayload> server =
        item.data ? RecordingPayload::fromJson(*item.data) : std::optional<RecordingPayload>();
    const std::optional<Date> now = ProcessingCoordinator::serverNow();
    // The server's copy must itself have been in the bin longer than the window. A copy that is
    // missing, unreadable or restored elsewhere gives no date, and the recording stays.
    if (!server || !server->deletedAt || !now
        || !(*server->deletedAt < now->addingTimeInterval(-ProcessingCoordinator::kBinWindowSeconds)))
        return std::nullopt;
    // The result is always later than the server's change: 1000.7 becomes 1001, and 1000.0 becomes
    // 1001 too, where rounding up would have left it equal.
    return Date::fromReferenceSeconds(std::floor(item.modifiedAt->timeIntervalSinceReferenceDate()) + 1.0);
}

// One batch's reply: the recordings to delete for good among `batch`, in its order.
QList<MeetingProject *> purgeBatch(const QList<QUuid> &batch, const QList<SyncAPI::Item> &items,
                                   LibraryStore &context, const QString &userID)
{
    const ItemFingerprints hashes = SyncStateFile::load(userID).hashes;
    // Queried anew instead of reusing the caller's list, so a recording restored during the
    // request is no longer due and drops out.
    QHash<QUuid, MeetingProject *> due;
    for (MeetingProject *project : ProcessingCoordinator::binnedPastWindow(context))
        due.insert(project->id(), project);

    std::map<QUuid, Date> purgeAt;
    QSet<QUuid> returned;
    for (const SyncAPI::Item &item : items) {
        // The server's ids become paths later: only a well-formed UUID is taken for one.
        const std::optional<QUuid> id = parseUuid(item.id);
        if (!id)
            continue;
        // Noted before the checks below, so an item that fails them still counts as known to the
        // server and cannot pass as never received.
        returned.insert(*id);
        const QString key = ProcessingCoordinator::changeKey(*id);
        if (!due.contains(*id) || !hashes.contains(key))
            continue;
        if (const std::optional<Date> at = confirmedPurgeDate(*due.value(*id), item, hashes.value(key)))
            purgeAt.insert_or_assign(*id, *at);
        else
            purgeAt.erase(*id);
    }

    QList<MeetingProject *> purge;
    for (const QUuid &id : batch) {
        const bool confirmed = purgeAt.contains(id);
        // Never received by the server: nobody else has a copy to agree with.
        const bool notOnServer = !returned.contains(id) && !hashes.contains(ProcessingCoordinator::changeKey(id));
        if ((confirmed || notOnServer) && due.contains(id))
            purge.append(due.value(id));
    }
    // Marked before the list is returned, so the pending deletion exists before the caller removes
    // the recording. Recordings the server never received get no mark here.
    for (const auto &[id, at] : purgeAt)
        PendingDelete::mark({id}, userID, at, true);
    return purge;
}

} // namespace processing_coordinator_reconcile_detail

// Returns the recordings binned strictly before the cutoff. Without a server time, or when the
// fetch fails, the list is empty and so nothing is purged.
QList<MeetingProject *> ProcessingCoordinator::binnedPastWindow(LibraryStore &context)
{
    const std::optional<Date> now = serverNow();
    if (!now)
        return {};
    const Date cutoff = now->addingTimeInterval(-kBinWindowSeconds);
    const auto binned = context.fetchProjects(
        RecordQuery{RecordFilter::where(MeetingProject::Property::deletedAt, RecordFilter::Op::isPresent), {}});
    if (!binned)
        return {};
    QList<MeetingProject *> due;
    for (MeetingProject *project : *binned) {
        if (project->deletedAt() && *project->deletedAt() < cutoff)
            due.append(project);
    }
    return due;
}

QCoro::Task<> ProcessingCoordinator::reconcileBin(LibraryStore &context)
{
    namespace detail = processing_coordinator_reconcile_detail;
    const std::optional<Date> now = serverNow();
    if (!now)
        co_return; // the window is measured on the server's clock only
    AudioHold::sweepInBackground(now);

    QList<QUuid> ids;
    for (const MeetingProject *project : binnedPastWindow(context))
        ids.append(project->id());
    if (ids.isEmpty())
        co_return;
    const std::optional<QString> userID = AccountSession::storedUserID();
    const std::optional<QString> token = AccountSession::storedToken();
    const auto baseURL = apiBaseURL();
    // Signed out, nothing is purged, not even recordings that were never uploaded.
    if (!userID || !token || !baseURL)
        co_return;

    const QPointer<ProcessingCoordinator> self(this);
    const QPointer<LibraryStore> store(&context);
    // mid() shortens the last batch: with a batch size of 2, five ids go out as 2, 2 and 1.
    for (qsizetype position = 0; position < ids.size(); position += kReconcileBatchSize) {
        const QList<QUuid> batch = ids.mid(position, kReconcileBatchSize);
        QStringList batchTexts;
        for (const QUuid &id : batch)
            batchTexts.append(uuidText(id));
        auto fetching = SyncAPI(baseURL->toString()).fetch(*token, u"recording"_s, batchTexts);
        const auto reply = co_await std::move(fetching);
        // A failed request ends the run; the rest waits for the next one.
        if (!reply.value || !self || !store || AccountSession::storedUserID() != userID)
            co_return;
        const QList<MeetingProject *> purge = detail::purgeBatch(batch, reply.value->items, *store, *userID);
        if (!purge.isEmpty())
            self->deleteForever(purge, *store, true);
    }
}

} // namespace pelko

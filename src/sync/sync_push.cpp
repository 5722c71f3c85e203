// The uploads of the push, one item each, and what they record: on success the fingerprint now agreed; on a
// refusal as too large the fingerprint too, so the unchanged item is not offered again; on a conflict the
// server's copy, applied like a pulled item without weighing local changes (review progress is merged instead).
// Also the filter that picks the recordings worth uploading, off the main thread.
#include "events/event_records.h"
#include "review/review_progress.h"
#include "review/review_set.h"
#include "review/review_store.h"
#include "sync/category_payload.h"
#include "sync/content_hashes.h"
#include "sync/event_mark_payload.h"
#include "sync/sync_engine.h"
#include "sync/sync_payload_coder.h"
#include "sync/sync_run.h"
#include "sync/sync_wire.h"
#include "timetable/timetable.h"

#include <QCoroFuture>
#include <QFuture>
#include <QPointer>
#include <QtConcurrent/qtconcurrenttask.h>

using namespace Qt::StringLiterals;

namespace pelko {

namespace sync_push_detail {

// Behind the run's own work on the pool, ahead of background chores.
constexpr int kFingerprintPriority = 1;

} // namespace sync_push_detail

// Everything is taken by value because this is a coroutine: the caller's variables may be gone
// before the server answers. The task starts at the call, and an exception, even one from
// ensureSameUser(), is held in it until it is awaited. The fingerprint belongs to the payload as
// sent, so an edit made during the upload still differs from what is recorded and goes out in a
// later run.
QCoro::Task<> SyncEngine::pushItem(QString kind, QString id, JsonValue payload, std::optional<QString> fingerprint,
                                   QString key, PushTarget target, std::optional<RecordingPayload> recording)
{
    ensureSameUser();
    // The change time travels with the item; the clock stands in only when none is known for the
    // key.
    const Date modified = modifiedAt(key).value_or(Clock::shared().now());
    QPointer self(this);
    auto putting = target.api.put(target.token, kind, id, modified, false, std::move(payload));
    const SyncAPI::Result<qint64> reply = co_await std::move(putting);
    // The engine can be destroyed during the wait, so no member may be touched before this check.
    if (!self)
        throw SyncRunError::cancelled();
    SyncStateFile &state = *target.state;
    if (!reply.value) {
        // Either throws or settles the refusal itself; in both cases the success records below
        // must not be written.
        handlePushFailure(reply.value.error(), kind, fingerprint, key, state, *target.context);
        co_return;
    }
    setOrRemoveEntry(state.hashes, key, fingerprint);
    if (recording) {
        // The trash entry is written with false too, so a recording that was restored overwrites
        // an earlier true.
        setOrRemoveEntry(state.notesHashes, key, contentHashOfData(recording->notesDoc));
        keepSummaryBase(QUuid::fromString(id), recording->summaryDoc);
        state.trashed.insert(key, recording->deletedAt.has_value());
    }
    m_changeTimes.remove(key);
}

void SyncEngine::handlePushFailure(const SyncAPI::Error &error, const QString &kind,
                                   const std::optional<QString> &fingerprint, const QString &key,
                                   SyncStateFile &state, LibraryStore &context)
{
    // The error is either a refusal of this one item or an account error, which is thrown on to
    // whoever awaits the push.
    const SyncAPI::Failure *failure = std::get_if<SyncAPI::Failure>(&error);
    if (!failure)
        throw std::get<AccountError>(error);
    if (failure->kind == SyncAPI::Failure::tooLarge) {
        // The change time stays: only the unchanged item is held back.
        setOrRemoveEntry(state.hashes, key, fingerprint);
        m_tooLargeKeys.insert(key);
        return;
    }
    // From here on the library or the review store is changed, so the run must still be valid
    // after the wait.
    ensureRunValid();
    // Without the server's copy nothing is recorded: the old fingerprint stays, the item still
    // counts as changed, and the next run offers it again.
    if (!failure->item)
        return;
    const SyncAPI::Item &item = *failure->item;
    // A deleted progress item, an unreadable set id, a payload that does not decode or a missing
    // review store all skip the merge and end in applyRemoteItem() below.
    if (kind == u"reviewprogress"_s && !item.deleted) {
        const QUuid setID = QUuid::fromString(item.id);
        const std::optional<ReviewProgress> remote =
            setID.isNull() ? std::nullopt
                           : decodeItemPayload<ReviewProgress>(
                                 item.data, setID, [](const QJsonValue &json, const QHash<QString, QVariant> &) {
                                     return ReviewProgress::fromJson(json);
                                 });
        if (ReviewStore *store = ReviewStore::current(); remote && store) {
            store->mergeRemoteProgress(*remote, setID, true);
            // The server's fingerprint is recorded, not the merged one. If the server holds R and
            // the merge gives M, the next check compares M with R and sends M; recording M here
            // would hide the merge from the server.
            setOrRemoveEntry(state.hashes, key, contentHashOfReviewProgress(*remote));
            // The merged progress differs from the server's: a later run uploads it.
            noteChanges({key}, Clock::shared().now(), false, false);
            return;
        }
    }
    // The last argument marks the server's copy as the winner of a conflict; sendDeletionMarker()
    // passes it for the same reason.
    applyRemoteItem(item, state, context, true);
    saveRemoteChanges(context);
}

// Like the wrappers below, this is no coroutine: the payload is serialised during the call and the
// task returned is pushItem's own. The id sent must match the part of the key after the slash,
// because a later deletion marker takes kind and id from the key alone.
QCoro::Task<> SyncEngine::pushCategory(QUuid id, CategoryPayload payload, std::optional<QString> fingerprint,
                                       QString key, PushTarget target)
{
    return pushItem(u"category"_s, uuidText(id), payload.toJson(), std::move(fingerprint), std::move(key),
                    std::move(target));
}

QCoro::Task<> SyncEngine::pushRecording(QUuid id, RecordingPayload payload, std::optional<QString> fingerprint,
                                        QString key, PushTarget target)
{
    payload.local.reset(); // device-only fields never travel
    // Serialised in its own statement: the order in which arguments are evaluated is not fixed, so
    // within the call below the payload could be moved away before toJson() reads it.
    JsonValue json = payload.toJson();
    return pushItem(u"recording"_s, uuidText(id), std::move(json), std::move(fingerprint), std::move(key),
                    std::move(target), std::move(payload));
}

// The server's id is the hash of the event key, the same one the caller puts after "eventmark/" in
// the key.
QCoro::Task<> SyncEngine::pushEventMark(QString eventKey, EventMarkPayload payload,
                                        std::optional<QString> fingerprint, QString key, PushTarget target)
{
    return pushItem(u"eventmark"_s, sha256Hex(eventKey), payload.toJson(), std::move(fingerprint), std::move(key),
                    std::move(target));
}

QCoro::Task<> SyncEngine::pushManualEvent(ManualEvent event, std::optional<QString> fingerprint, QString key,
                                          PushTarget target)
{
    return pushItem(u"manualevent"_s, uuidText(event.id), event.toJson(syncPayloadDateCoding()),
                    std::move(fingerprint), std::move(key), std::move(target));
}

QCoro::Task<> SyncEngine::pushTimetable(Timetable timetable, std::optional<QString> fingerprint, QString key,
                                        PushTarget target)
{
    return pushItem(u"timetable"_s, uuidText(timetable.id), timetable.toJson(syncPayloadDateCoding()),
                    std::move(fingerprint), std::move(key), std::move(target));
}

QCoro::Task<> SyncEngine::pushAppearance(AppearancePreference preference, std::optional<QString> fingerprint,
                                         QString key, PushTarget target)
{
    return pushItem(u"preference"_s, u"appearance"_s, preference.toJson(), std::move(fingerprint), std::move(key),
                    std::move(target));
}

QCoro::Task<> SyncEngine::pushReviewSet(ReviewSet set, std::optional<QString> fingerprint, QString key,
                                        PushTarget target)
{
    return pushItem(u"reviewset"_s, uuidText(set.id), JsonValue::fromQJson(set.toJson()), std::move(fingerprint),
                    std::move(key), std::move(target));
}

QCoro::Task<> SyncEngine::pushReviewProgress(QUuid setID, ReviewProgress progress,
                                             std::optional<QString> fingerprint, QString key, PushTarget target)
{
    return pushItem(u"reviewprogress"_s, uuidText(setID), JsonValue::fromQJson(progress.toJson()),
                    std::move(fingerprint), std::move(key), std::move(target));
}

// Turns a failed upload into false, so one study record cannot end the whole run. The upload is
// already running when it is passed in; awaiting it inside the try is what catches its exceptions,
// including those thrown before the request was sent.
QCoro::Task<bool> SyncEngine::tryPush(QCoro::Task<> upload)
{
    QPointer self(this);
    bool succeeded = true;
    try {
        co_await std::move(upload);
    } catch (...) {
        succeeded = false;
    }
    // The dirty flag leaves the record for a later run. It can be set only if the engine outlived
    // the wait.
    if (!succeeded && self)
        self->m_localDirty = true;
    co_return succeeded;
}

// Works only on its arguments, which lets it run on a pool thread. With agreed fingerprints a and
// b, candidates that now hash to a and c yield just the second one, with c attached so that it
// need not be hashed again.
QList<SyncEngine::ChangedRecording> SyncEngine::changedRecordingPayloadsNow(const QList<PushCandidate> &candidates,
                                                                           const ItemFingerprints &recorded)
{
    QList<ChangedRecording> changed;
    for (const PushCandidate &candidate : candidates) {
        const std::optional<QString> fingerprint = contentHashOfRecording(candidate.payload);
        // A recording that cannot be fingerprinted is left out: there would be nothing to record
        // as agreed after sending it.
        if (!fingerprint)
            continue;
        if (recorded.holds(candidate.key, *fingerprint))
            continue;
        changed.append(ChangedRecording{candidate.key, candidate.id, candidate.payload, *fingerprint});
    }
    return changed;
}

QCoro::Task<QList<SyncEngine::ChangedRecording>> SyncEngine::changedRecordingPayloads(QList<PushCandidate> candidates,
                                                                                      ItemFingerprints recorded)
{
    // The task holds its own copies, so neither a destroyed run nor a change to the recorded
    // fingerprints reaches the pool thread.
    QFuture<QList<ChangedRecording>> working =
        QtConcurrent::task([candidates, recorded] { return changedRecordingPayloadsNow(candidates, recorded); })
            .withPriority(sync_push_detail::kFingerprintPriority)
            .spawn();
    QList<ChangedRecording> changed = co_await working;
    co_return changed;
}

} // namespace pelko

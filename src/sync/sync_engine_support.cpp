// The small operations every step of a run uses: item times in the server's frame, the bracket around the engine's
// own saves, the checks that a run still belongs to its user, the completion of a recording deletion and the review
// keys that count as present.
#include "account/account_session.h"
#include "model/course_category.h"
#include "model/meeting_project.h"
#include "review/review_json.h"
#include "review/review_store.h"
#include "sync/audio_hold.h"
#include "sync/content_hashes.h"
#include "sync/pending_delete.h"
#include "sync/sync_api.h"
#include "sync/sync_engine.h"
#include "sync/sync_run.h"
#include "sync/sync_wire.h"

#include <QCoroFuture>
#include <QFuture>
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonDocument>
#include <QJsonParseError>
#include <QtConcurrent/qtconcurrenttask.h>

using namespace Qt::StringLiterals;

namespace pelko {

namespace sync_engine_support_detail {

// Ahead of background chores on the pool: the run waits for it.
constexpr int kFingerprintPriority = 1;

// Shifts a time read from this device's clock by the offset SyncAPI's clock holds. With an offset
// of 5 seconds, 12:00:00 here becomes 12:00:05. Apply it once per time: a time already in the
// server's frame would be shifted twice.
Date inServerFrame(Date date)
{
    return date.addingTimeInterval(SyncAPI::clock().offset());
}

// Gives nothing for a null record, since qobject_cast passes null through, and for a record of
// another type.
std::optional<RecordIdentity> identityOf(const StoredRecord *record)
{
    if (const auto *project = qobject_cast<const MeetingProject *>(record))
        return RecordIdentity{RecordIdentity::Kind::project, project->id()};
    if (const auto *category = qobject_cast<const CourseCategory *>(record))
        return RecordIdentity{RecordIdentity::Kind::category, category->id()};
    return std::nullopt;
}

} // namespace sync_engine_support_detail

// The item's own change time wins. Without one, a recording or category falls back to the last
// local save, while other kinds stay without a time. Either way the result is moved to the
// server's frame.
std::optional<Date> SyncEngine::modifiedAt(const QString &key) const
{
    std::optional<Date> time = changeTime(key);
    if (!time && (key.startsWith(u"recording/"_s) || key.startsWith(u"category/"_s)))
        time = m_lastLocalSave;
    if (!time)
        return std::nullopt;
    return sync_engine_support_detail::inServerFrame(*time);
}

// Answers for recordings alone, and only for the run's user. An id that is no UUID parses to the
// null QUuid and counts as having no pending delete.
std::optional<Date> SyncEngine::pendingDeleteTime(const QString &kind, const QString &id) const
{
    const QUuid uuid(id);
    if (kind != u"recording"_s || uuid.isNull())
        return std::nullopt;
    const std::optional<PendingDelete::Entry> entry = PendingDelete::entry(uuid, m_runUserID);
    if (!entry)
        return std::nullopt;
    // An automatic delete was stamped with a time that is already the server's.
    return entry->automatic ? entry->at : sync_engine_support_detail::inServerFrame(entry->at);
}

// Opens the bracket that saveRemoteChanges closes. A second call while it is open does nothing, so
// server items not yet saved are never taken for the user's edits by the save below.
void SyncEngine::beginRemoteChanges(LibraryStore &context)
{
    if (m_remoteUnsaved)
        return;
    // An ordinary save: what the user changed meanwhile is taken as their edit before server items land.
    if (context.hasChanges())
        (void)context.save();
    m_remoteUnsaved = true;
    watchRemoteWrites(context);
}

void SyncEngine::watchRemoteWrites(LibraryStore &context)
{
    // Dropping the earlier connection first keeps a single watch alive and starts it with an empty
    // set of engine writes.
    stopWatchingRemoteWrites();
    // Item application writes under a hold (applyRemoteItem), which this never hears: a write announced here was
    // made by someone else, and the record is the user's again, whatever the engine wrote before.
    m_remoteWatch = connect(&context, &LibraryStore::recordEdited, this, [this](StoredRecord *record, int) {
        if (const std::optional<RecordIdentity> identity = sync_engine_support_detail::identityOf(record))
            m_remoteWrites.remove(*identity);
    });
}

void SyncEngine::stopWatchingRemoteWrites()
{
    disconnect(m_remoteWatch);
    m_remoteWrites.clear();
}

// Closes the bracket even when there is nothing to save, so the next beginRemoteChanges starts
// afresh. Between the two m_savingRemote lines the save counts as the engine's own; the flag has
// to drop again afterwards, or later saves by the user would count as the engine's too.
void SyncEngine::saveRemoteChanges(LibraryStore &context, LibraryStore::DiskSync sync)
{
    m_remoteUnsaved = false;
    stopWatchingRemoteWrites();
    if (!context.hasChanges())
        return;
    m_savingRemote = true;
    (void)context.save(sync); // a failed save leaves the changes for the next one
    m_savingRemote = false;
}

// Saves only if a bracket is open. Changes the user made outside one are left to their own save.
void SyncEngine::flushRemoteChanges(LibraryStore &context)
{
    if (m_remoteUnsaved)
        saveRemoteChanges(context);
}

// Cancels the run when it has no user or when the stored account is no longer the one it began
// with, as after signing out during a wait.
void SyncEngine::ensureSameUser() const
{
    if (!m_runUserID || AccountSession::storedUserID() != m_runUserID)
        throw SyncRunError::cancelled();
}

void SyncEngine::ensureRunValid() const
{
    // Comes first because it throws when m_runUserID is empty, which makes the dereference below
    // valid.
    ensureSameUser();
    if (!storesBelongToUser(*m_runUserID))
        throw SyncRunError::cancelled();
}

// Does its work only while a pending delete is on record for this user; without one the call
// changes nothing.
void SyncEngine::finishRecordingDeletion(const QUuid &id)
{
    const std::optional<PendingDelete::Entry> entry = PendingDelete::entry(id, m_runUserID);
    if (!entry)
        return;
    // An automatic delete leaves share links alone. The hook is optional, as is the one for cloud
    // audio below.
    if (!entry->automatic && m_services.revokeShareLinks)
        m_services.revokeShareLinks({id});
    ReviewStore::cascadeInCurrentStore({id}, m_runUserID);
    // Cleared after the review data is gone: if the work stops before this point, the entry is
    // still there and a later call can repeat the steps.
    PendingDelete::clear(id, m_runUserID);
    AudioHold::drop(id);
    if (m_services.forgetCloudAudio)
        m_services.forgetCloudAudio(id);
}

std::optional<QJsonValue> SyncEngine::payloadJson(const QByteArray &data)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(data, &error);
    if (error.error != QJsonParseError::NoError)
        return std::nullopt;
    // Qt parses only an object or an array at the top level, so what is not an object here is an
    // array. Empty data is a parse error and gives nothing.
    if (document.isObject())
        return QJsonValue(document.object());
    return QJsonValue(document.array());
}

QHash<QString, QVariant> SyncEngine::itemDecodeContext(const QUuid &itemID)
{
    return {{syncItemIDKey(), QVariant::fromValue(itemID)}};
}

// Gives one result per payload, in the same order, because applyPage finds an item's result by its
// position in the window. An absent payload and one that does not decode both leave an empty slot.
QList<std::optional<SyncEngine::FingerprintedRecording>>
SyncEngine::fingerprintRecordingPayloadsNow(const QList<std::optional<QByteArray>> &payloads)
{
    QList<std::optional<FingerprintedRecording>> results;
    results.reserve(payloads.size());
    for (const std::optional<QByteArray> &data : payloads) {
        std::optional<RecordingPayload> payload = data ? RecordingPayload::fromJson(*data) : std::nullopt;
        if (!payload) {
            results.append(std::nullopt);
            continue;
        }
        // The fingerprint leaves the device-only fields out; the payload keeps them.
        std::optional<QString> fingerprint = contentHashOfRecording(*payload);
        // The fingerprint is taken before this line since the payload is moved away here. It may
        // be empty while the payload is kept: the item is then applied without the unchanged
        // check.
        results.append(FingerprintedRecording{std::move(*payload), std::move(fingerprint)});
    }
    return results;
}

// The task captures the payloads and not the engine, so it can finish on the pool even if the
// engine goes away meanwhile.
QCoro::Task<QList<std::optional<SyncEngine::FingerprintedRecording>>>
SyncEngine::fingerprintRecordingPayloads(QList<std::optional<QByteArray>> payloads)
{
    QFuture<QList<std::optional<FingerprintedRecording>>> working =
        QtConcurrent::task([payloads] { return fingerprintRecordingPayloadsNow(payloads); })
            .withPriority(sync_engine_support_detail::kFingerprintPriority)
            .spawn();
    QList<std::optional<FingerprintedRecording>> results = co_await working;
    co_return results;
}

// Keeps a slot for each item in the range, empty for other kinds and for deleted recordings, so
// positions still match the items. With 10 items, from 8 and count 4, the end is 10 and two slots
// come back.
QList<std::optional<QByteArray>> SyncEngine::recordingPayloads(const QList<SyncAPI::Item> &items, qsizetype from,
                                                               qsizetype count)
{
    QList<std::optional<QByteArray>> payloads;
    const qsizetype end = std::min(items.size(), from + count);
    // A start past the last item makes the difference negative; the room asked for is then 0 and
    // the loop does not run.
    payloads.reserve(std::max<qsizetype>(end - from, 0));
    for (qsizetype at = from; at < end; ++at) {
        const SyncAPI::Item &item = items.at(at);
        payloads.append(item.kind == u"recording"_s && !item.deleted ? item.data : std::nullopt);
    }
    return payloads;
}

SyncEngine::PreparedPage SyncEngine::preparePageNow(QList<SyncAPI::Item> page)
{
    PreparedPage prepared;
    // Older versions go before anything is decoded, so the decoded positions refer to the list
    // that applyPage walks. Only the first window is decoded here; applyPage has the later ones
    // decoded as it goes.
    prepared.items = latestVersions(std::move(page));
    prepared.decoded = fingerprintRecordingPayloadsNow(recordingPayloads(prepared.items, 0, kDecodeWindow));
    return prepared;
}

QCoro::Task<std::shared_ptr<SyncEngine::PreparedPage>> SyncEngine::preparePage(QList<SyncAPI::Item> page)
{
    QFuture<std::shared_ptr<PreparedPage>> working =
        QtConcurrent::task([page = std::move(page)]() mutable {
            return std::make_shared<PreparedPage>(preparePageNow(std::move(page)));
        })
            .withPriority(sync_engine_support_detail::kFingerprintPriority)
            .spawn();
    co_await working;
    // Taken out of the future: the page's one owner is then its caller, which lets it go on the pool.
    co_return working.takeResult();
}

QCoro::Task<QList<std::pair<QString, std::optional<QString>>>>
SyncEngine::hashRecordingPayloads(QList<PendingFingerprint> pending)
{
    using Fingerprints = QList<std::pair<QString, std::optional<QString>>>;
    // An entry whose payload cannot be hashed keeps its key with an empty fingerprint, on which
    // applyPage removes the stored hash instead of leaving an outdated one.
    QFuture<Fingerprints> working =
        QtConcurrent::task([pending = std::move(pending)] {
            Fingerprints fingerprints;
            fingerprints.reserve(pending.size());
            for (const PendingFingerprint &entry : pending)
                fingerprints.append({entry.key, contentHashOfRecording(entry.payload)});
            return fingerprints;
        })
            .withPriority(sync_engine_support_detail::kFingerprintPriority)
            .spawn();
    Fingerprints fingerprints = co_await working;
    co_return fingerprints;
}

// With trusted set, the ids passed in decide and a stored set key missing from them is dropped;
// stored progress keys survive only with keepStoredProgress. Without it the ids are ignored and
// the stored review keys stand. Ids {A} with a stored "reviewset/B" give A's key when trusted, B's
// when not. Stored keys of other kinds are left out.
QSet<QString> SyncEngine::reviewItemKeys(const QList<QString> &storedKeys, bool trusted, bool keepStoredProgress,
                                         const QList<QUuid> &setIDs, const QList<QUuid> &progressIDs)
{
    QSet<QString> keys;
    if (trusted) {
        for (const QUuid &id : setIDs)
            keys.insert(u"reviewset/"_s + id.toString(QUuid::WithoutBraces).toUpper());
        for (const QUuid &id : progressIDs)
            keys.insert(u"reviewprogress/"_s + id.toString(QUuid::WithoutBraces).toUpper());
    }
    for (const QString &key : storedKeys) {
        if ((key.startsWith(u"reviewset/"_s) && !trusted)
            || (key.startsWith(u"reviewprogress/"_s) && (keepStoredProgress || !trusted)))
            keys.insert(key);
    }
    return keys;
}

} // namespace pelko

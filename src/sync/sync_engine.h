#pragma once
// The library's synchronisation with the maker's server as the rest of the application sees it: what it remembers
// between runs (change times, records saved since the last push, the back-off after failures, the observed state
// views show) and every way a run starts: a debounced or urgent schedule after a change, a save of the library, the
// windowless timer, a wait for the server to hold the latest state, and the user's own request. The run itself is
// SyncRun. Main thread only; the one entry from another thread, a did-save of a library, hops to it first.
#include "core/cancel_token.h"
#include "core/clock.h"
#include "core/date.h"
#include "library/library_store.h"
#include "live/relay/handoff_pending.h"
#include "model/appearance_preference.h"
#include "sync/recording_payload.h"
#include "sync/sync_api.h"
#include "sync/sync_state_file.h"

#include <QByteArray>
#include <QHash>
#include <QJsonValue>
#include <QList>
#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QUuid>
#include <QVariant>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

namespace pelko {

class AccountStore;
class CourseCategory;
class SyncRun;
struct CategoryPayload;
struct EventMarkPayload;
struct ManualEvent;
struct ReviewProgress;
struct ReviewSet;
struct Timetable;

// How far a pull from the server got: items received so far, and the count the server announced when it did.
struct PullProgress {
    qint64 done = 0;
    std::optional<qint64> total;

    bool operator==(const PullProgress &) const = default;
};

// The fingerprint a recording key holds while its deletion here waits for the server.
inline constexpr auto kPendingDeleteMarker = "pending-delete";

class SyncEngine : public QObject
{
    Q_OBJECT
public:
    static constexpr Milliseconds kNormalDelay{2000};
    static constexpr Milliseconds kUrgentDelay{300};
    static constexpr Milliseconds kWaitPoll{100};
    // After a manual request the control is looked at again this much later.
    static constexpr Milliseconds kManualSpacing{10000};
    // A manual request younger than this passes the back-off.
    static constexpr double kManualPassSeconds = 2.0;
    static constexpr double kTokenCheckSeconds = 60.0;

    using Runner = std::function<QCoro::Task<>()>;
    // What a run does between its start and its ending; it ends the run through SyncRun's endings or by throwing.
    using RunBody = std::function<QCoro::Task<>(SyncRun &run)>;

    // What a completed recording deletion reaches outside the sync engine. The engine starts with the
    // application's shared share links and cloud audio.
    struct Services {
        std::function<void(const QList<QUuid> &recordingIDs)> revokeShareLinks;
        std::function<void(const QUuid &recordingID)> forgetCloudAudio;
        // The review store's retry of practice data it could not read; reports what it touched as changes.
        std::function<void()> retryPractice;
        // Whether this device is recording the project now, and whether it is processing it. Each asks the
        // process's recording controller or processing coordinator through its weak process-wide reference, so
        // the engine keeps neither alive; unset, nothing is busy.
        std::function<bool(const MeetingProject &)> isRecordingHere;
        std::function<bool(const MeetingProject &)> isProcessingHere;
        // Removes a recording the server deleted: its processing stopped, its audio kept in the bin's hold with
        // `keepAudio`, else dropped with its cloud copy; the record leaves the store unsaved. Unset, only the
        // record is removed.
        std::function<void(MeetingProject &, LibraryStore &, bool keepAudio)> deleteRecordingLocally;
        // After a pull: processing that a closed app left halfway is restarted or marked failed. Unset, nothing.
        std::function<void(LibraryStore &)> resumeInterruptedProcessing;
        // A recording already here took the server's lines (or was joined with them): what this device keeps
        // of its lines beside the record (the recorder's journals) follows. Unset, nothing.
        std::function<void(const MeetingProject &)> linesReplaced;
    };
    // The colour theme the user chose here, as the synced appearance preference reads and writes it.
    struct Appearance {
        std::function<QString()> chosen;
        // When the user chose it on this device; nothing when never.
        std::function<std::optional<Date>()> chosenAt;
        // Makes the theme the choice, chosen at the given time (now when none).
        std::function<void(const QString &theme, std::optional<Date> at)> applyRemote;
    };

    // The engine the application owns once it installed one; before that (and in tests of other parts) one kept
    // for the process.
    static SyncEngine &shared();
    static void setShared(SyncEngine *engine);
    explicit SyncEngine(QObject *parent = nullptr);
    ~SyncEngine() override;

    void setServices(Services services) { m_services = std::move(services); }
    const Services &services() const { return m_services; }
    void setAppearance(Appearance appearance) { m_appearance = std::move(appearance); }
    // What the engine calls when it decides to run; installed by the shell while a user's library is shown.
    void setRunner(Runner runner) { m_runner = std::move(runner); }
    bool hasRunner() const { return bool(m_runner); }
    void setRunBody(RunBody body) { m_runBody = std::move(body); }

    // --- Triggers ---
    QCoro::Task<> syncNow(AccountStore &account, LibraryStore &container);
    void scheduleSoon();
    void scheduleUrgent();
    // Local changes of the items `keys` at `date`: a key's change time never moves backwards.
    void noteChanges(const QStringList &keys, Date date, bool schedule, bool urgent);
    // A did-save of `container`'s store; saves of other stores and the engine's own saves are ignored. Each record
    // it wrote is a local change at the time of the save: its item's change time moves on to it. From another
    // thread it is handled on the main thread.
    void noteContextSave(const LibrarySave &save, LibraryStore &container, bool idle);
    // The windowless timer: a run at once with a full scan when something was saved meanwhile.
    void markDirtyNow();
    void installSaveWatcher();
    void accountChanged(const std::optional<QString> &userID);
    // A run at once (or another after the one going) and a wait until it ends or `timeout` passes. Never fails.
    QCoro::Task<> syncNowAndWait(Milliseconds timeout);
    bool canStartManualSync() const;
    void manualSync();
    void touchActivity();

    // --- Observed ---
    bool isSyncing() const { return m_isSyncing; }
    std::optional<Date> lastSyncedAt() const { return m_lastSyncedAt; }
    const std::optional<QString> &lastError() const { return m_lastError; }
    const std::optional<PullProgress> &pullProgress() const { return m_pullProgress; }
    const QSet<QUuid> &summarizedOnServer() const { return m_summarizedOnServer; }
    std::optional<Date> manualAt() const { return m_manualAt; }
    void setLastSyncedAt(std::optional<Date> date);
    void setLastError(const std::optional<QString> &text);
    // Views that show the engine's state are tested in every state without running a sync.
    void setSyncingForTesting(bool syncing) { setSyncing(syncing); }
    void setPullProgress(const std::optional<PullProgress> &progress);
    void setSummarizedOnServer(const QSet<QUuid> &ids);
    void noteSummarizedOnServer(const QUuid &id);

    // --- Bookkeeping between runs ---
    bool isPending() const { return m_pending; }
    bool isLocalDirty() const { return m_localDirty; }
    void setLocalDirty(bool dirty) { m_localDirty = dirty; }
    std::optional<Date> changeTime(const QString &key) const;
    const QHash<QString, Date> &changeTimes() const { return m_changeTimes; }
    bool isSavingRemote() const { return m_savingRemote; }
    std::optional<Date> lastLocalSave() const { return m_lastLocalSave; }
    const QSet<RecordIdentity> &dirtyModels() const { return m_dirtyModels; }
    QSet<RecordIdentity> takeDirtyModels() { return std::exchange(m_dirtyModels, {}); }
    const QHash<RecordIdentity, Date> &modelTimes() const { return m_modelTimes; }
    bool needsFullScan() const { return m_needsFullScan; }
    void setNeedsFullScan(bool needed) { m_needsFullScan = needed; }
    bool remoteUnsaved() const { return m_remoteUnsaved; }
    const std::optional<QString> &fullySyncedUser() const { return m_fullySyncedUser; }
    void setFullySyncedUser(const std::optional<QString> &userID) { m_fullySyncedUser = userID; }
    bool savedWhileWindowless() const { return m_savedWhileWindowless; }
    std::optional<Date> lastActivity() const { return m_lastActivity; }
    void setLastActivity(Date date) { m_lastActivity = date; }
    Date retryAfter() const { return m_retryAfter; }
    void setRetryAfter(Date date) { m_retryAfter = date; }
    qint64 failStreak() const { return m_failStreak; }
    void setFailStreak(qint64 streak) { m_failStreak = streak; }
    const std::optional<QString> &runUserID() const { return m_runUserID; }
    void setRunUserID(const std::optional<QString> &userID) { m_runUserID = userID; }
    const QSet<QString> &tooLargeKeys() const { return m_tooLargeKeys; }
    void noteTooLarge(const QString &key) { m_tooLargeKeys.insert(key); }

    // --- The sync state between runs ---
    // The state a run starts from: the one an earlier run could not write to its file, while it is still the user's
    // (no other account and no wipe since), else the file's.
    SyncStateFile loadState(const QString &userID) const;
    // After a run wrote its state: a failed write keeps the state here, so that the next run goes on from its cursor
    // and its agreed fingerprints instead of pulling and sending everything again; a good one lets it go.
    void stateWritten(const SyncStateFile &state, const QString &userID, bool written);
    bool holdsUnwrittenState() const { return m_unwrittenState.has_value(); }

    // --- Support of a run ---
    // The local change time of an item in the server's time: its change time, else for recordings and categories
    // the last local save; nothing when neither is known.
    std::optional<Date> modifiedAt(const QString &key) const;
    // When the user deleted the recording here, in the server's time for a delete the user made.
    std::optional<Date> pendingDeleteTime(const QString &kind, const QString &id) const;
    // Before the engine changes the store with server items: what the user changed is saved as their own first.
    void beginRemoteChanges(LibraryStore &context);
    void saveRemoteChanges(LibraryStore &context, LibraryStore::DiskSync sync = LibraryStore::DiskSync::now);
    void flushRemoteChanges(LibraryStore &context);
    // Throw the run's cancellation when the run no longer belongs to the signed-in user (or to the loaded stores).
    void ensureSameUser() const;
    void ensureRunValid() const;
    // A pulled payload read with the item's UUID in its decode context ("pelko.syncItemID"), for payloads whose
    // reader needs their own id. `decode` takes the payload's JSON and the context; nothing for no data or a
    // payload that does not decode.
    template<typename T, typename Decode>
    static std::optional<T> decodeItemPayload(const std::optional<QByteArray> &data, const QUuid &itemID,
                                              Decode decode)
    {
        if (!data)
            return std::nullopt;
        const std::optional<QJsonValue> json = payloadJson(*data);
        if (!json)
            return std::nullopt;
        return decode(*json, itemDecodeContext(itemID));
    }
    static std::optional<QJsonValue> payloadJson(const QByteArray &data);
    static QHash<QString, QVariant> itemDecodeContext(const QUuid &itemID);

    // A pulled recording payload and the fingerprint of its content without the device-only fields, which a
    // recording about to be pushed hashes alike.
    struct FingerprintedRecording {
        RecordingPayload payload;
        std::optional<QString> fingerprint;
    };
    // Each entry decoded and fingerprinted; nothing for no data or data that does not decode. Plain values in and
    // out: it touches no store.
    static QList<std::optional<FingerprintedRecording>>
    fingerprintRecordingPayloadsNow(const QList<std::optional<QByteArray>> &payloads);
    // The same on the thread pool.
    static QCoro::Task<QList<std::optional<FingerprintedRecording>>>
    fingerprintRecordingPayloads(QList<std::optional<QByteArray>> payloads);

    // The server has the recording's delete: finishes what the delete here left waiting.
    void finishRecordingDeletion(const QUuid &id);
    // The review keys that count as present locally, from the keys of the stored fingerprints.
    static QSet<QString> reviewItemKeys(const QList<QString> &storedKeys, bool trusted, bool keepStoredProgress,
                                        const QList<QUuid> &setIDs, const QList<QUuid> &progressIDs);
    // Consecutive groups of at most 40, in order.
    template<typename T>
    static QList<QList<T>> idChunks(const QList<T> &ids)
    {
        QList<QList<T>> chunks;
        for (qsizetype at = 0; at < ids.size(); at += kChunkSize)
            chunks.append(ids.mid(at, kChunkSize));
        return chunks;
    }
    static constexpr qsizetype kChunkSize = 40;

    // --- Applying server items ---
    // Brings the local copy of one server item in line with it and records in `state` what is now agreed. With
    // `fromConflict` (the server's answer to a refused upload) the copy is applied without weighing local changes.
    // `preDecoded` is a recording payload the caller already read. Writes the library without saving it; never
    // throws.
    void applyRemoteItem(const SyncAPI::Item &item, SyncStateFile &state, LibraryStore &context, bool fromConflict,
                         const std::optional<RecordingPayload> &preDecoded = std::nullopt);

    // One page of server items applied in order; of two versions of one item in the page only the later one. The
    // recording payloads are decoded and fingerprinted on the thread pool, a window (kDecodeWindow) ahead of the
    // items applied; a recording whose agreed
    // fingerprint it still has is not applied again. The items go in stretches of kStretchItems, or fewer once
    // they carried kStretchBytes of payload: a save of two 200 KB recordings holds the main thread a few
    // milliseconds, one of five more than a frame, while a save, a trip to the pool and a turn of the event loop
    // after every small item made a page of a hundred thousand take many minutes. After each stretch the page saves,
    // tells `progress` how many of its items are behind it, and lets the event loop turn while the fingerprints of
    // the stretch's recordings are made on the pool. The saves leave their sync to the disk (from a few to hundreds
    // of milliseconds each on the main thread) to the pool, and the page ends once all of them are on the disk (the
    // caller may then record the page as applied) and the library's log, which grew with them, is copied into its
    // file and started over off this thread. A page whose saves take the log past what they may leave in it has a
    // stretch wait for the same (LibraryStore::wantsCheckpointPause), so that no save of it waits for the copy. The library announces the page's writes once, at its end
    // (LibraryStore::ChangeBatch). Throws the run's cancellation when the run stopped belonging to its user.
    QCoro::Task<> applyPage(QList<SyncAPI::Item> items, SyncStateFile &state, LibraryStore &context,
                            std::function<void(qsizetype handled)> progress = {});
    static constexpr qsizetype kStretchItems = 20;
    static constexpr qsizetype kStretchBytes = 300 * 1024;
    // The items in their order, each item (kind and id) once, in the place and version of its last occurrence.
    static QList<SyncAPI::Item> latestVersions(QList<SyncAPI::Item> items);
    // A page as applyPage goes through it: its latestVersions, and beside each of its first kDecodeWindow items the
    // recording payload it carries, decoded and fingerprinted (nothing for other kinds, deleted items and data that
    // does not decode). Plain values in and out: it touches no store.
    struct PreparedPage {
        QList<SyncAPI::Item> items;
        QList<std::optional<FingerprintedRecording>> decoded;
    };
    // How many items' recordings are decoded at once; applyPage has the next window decoded while it applies one.
    static constexpr qsizetype kDecodeWindow = 512;
    // The payloads fingerprintRecordingPayloads decodes for `count` items from `from`: a recording's data, nothing
    // for other kinds and deleted items.
    static QList<std::optional<QByteArray>> recordingPayloads(const QList<SyncAPI::Item> &items, qsizetype from,
                                                              qsizetype count);
    static PreparedPage preparePageNow(QList<SyncAPI::Item> page);
    // The same on the thread pool, handed over whole so that the page may let each item go once it is applied.
    static QCoro::Task<std::shared_ptr<PreparedPage>> preparePage(QList<SyncAPI::Item> page);

    // --- Uploads ---
    // Where an upload records its outcome: the run's client and token, its state and its library. Both must
    // outlive the upload.
    struct PushTarget {
        SyncAPI api;
        QString token;
        SyncStateFile *state = nullptr;
        LibraryStore *context = nullptr;
    };
    // One upload each. Before sending, the run must still belong to the signed-in user (else a cancellation).
    // Success agrees on `fingerprint` and forgets the key's change time; a refusal as too large records the
    // fingerprint and the key in tooLargeKeys; a conflict applies (or, for review progress, merges) the server's
    // copy. Any other failure, and a payload that cannot be written, goes to the caller with nothing recorded.
    QCoro::Task<> pushCategory(QUuid id, CategoryPayload payload, std::optional<QString> fingerprint, QString key,
                               PushTarget target);
    // Also records the notes fingerprint and the bin state of what was sent.
    QCoro::Task<> pushRecording(QUuid id, RecordingPayload payload, std::optional<QString> fingerprint, QString key,
                                PushTarget target);
    // The path names the event key's digest; the payload carries the key.
    QCoro::Task<> pushEventMark(QString eventKey, EventMarkPayload payload, std::optional<QString> fingerprint,
                                QString key, PushTarget target);
    QCoro::Task<> pushManualEvent(ManualEvent event, std::optional<QString> fingerprint, QString key,
                                  PushTarget target);
    QCoro::Task<> pushTimetable(Timetable timetable, std::optional<QString> fingerprint, QString key,
                                PushTarget target);
    QCoro::Task<> pushAppearance(AppearancePreference preference, std::optional<QString> fingerprint, QString key,
                                 PushTarget target);
    QCoro::Task<> pushReviewSet(ReviewSet set, std::optional<QString> fingerprint, QString key, PushTarget target);
    QCoro::Task<> pushReviewProgress(QUuid setID, ReviewProgress progress, std::optional<QString> fingerprint,
                                     QString key, PushTarget target);
    // Runs the upload; a failure of any kind marks the library dirty for a later run and gives false.
    QCoro::Task<bool> tryPush(QCoro::Task<> upload);

    // A recording the push may upload, and the same with its fingerprint once it differs from the agreed one.
    struct PushCandidate {
        QString key;
        QUuid id;
        RecordingPayload payload;
    };
    struct ChangedRecording {
        QString key;
        QUuid id;
        RecordingPayload payload;
        QString fingerprint;
    };
    // The candidates whose fingerprint differs from `recorded`'s entry (or has none), in order; a payload that
    // cannot be written is left out. Plain values in and out.
    static QList<ChangedRecording> changedRecordingPayloadsNow(const QList<PushCandidate> &candidates,
                                                               const ItemFingerprints &recorded);
    // The same on the thread pool.
    static QCoro::Task<QList<ChangedRecording>> changedRecordingPayloads(QList<PushCandidate> candidates,
                                                                         ItemFingerprints recorded);

    // --- Apply rules: a local copy against the server's ---
    // Whether the local change of the item stays: true without a local time (see modifiedAt), without the item's
    // time, or when the local time is at or after it. False means the server's copy is newer; the key's change
    // time is then forgotten.
    bool localWins(const QString &key, const SyncAPI::Item &item);
    // The same for a recording, whose local time always exists (localRecordingTime).
    bool localRecordingWins(const MeetingProject &project, const QString &key, const SyncAPI::Item &item);
    // The recording's change time, else its last saved change, else its updatedAt; in the server's frame.
    Date localRecordingTime(const MeetingProject &project, const QString &key) const;
    // False without an agreed fingerprint; the device-only fields never count.
    static bool recordingChangedSinceSync(const MeetingProject &project, const SyncStateFile &state,
                                          const QString &key);
    // True when the progress has no fingerprint or one other than `stored`.
    static bool reviewProgressChanged(const ReviewProgress &progress, const std::optional<QString> &stored);
    // Being recorded or processed on this device.
    bool isBusyHere(const MeetingProject &project) const;
    // Nothing for no data or data that does not decode.
    static std::optional<RecordingPayload> decodeRecordingPayload(const std::optional<QByteArray> &data);
    static std::optional<AppearancePreference> decodeAppearance(const std::optional<QByteArray> &data);
    // The id when the theme catalogue has it.
    static std::optional<QString> knownThemeID(const QString &id);
    // A new record for a server item, inserted unsaved: the payload's title and source kind (a kind this version
    // does not know makes a text import; applying the payload then stores the raw value as received).
    static MeetingProject *insertProject(const RecordingPayload &payload, const QUuid &id, LibraryStore &context);
    static CourseCategory *insertCategory(const CategoryPayload &payload, const QUuid &id, LibraryStore &context);
    static RecordQuery categoryByID(const QUuid &id);
    static RecordQuery projectsInCategory(const QUuid &id);
    // Analyzing, completed and failed: the recording is no longer being made or transcribed elsewhere.
    static bool isSettledStatus(const QString &statusRaw);
    static std::optional<HandoffPending::Snap> handoffSnap(const MeetingProject &project);
    // Follows the server's bin state while the local content stays: nothing without a payload; otherwise the
    // merged bin date and the key's `trashed` entry.
    void applyBinState(MeetingProject &project, const std::optional<RecordingPayload> &payload,
                       const SyncAPI::Item &item, const QString &key, SyncStateFile &state);

Q_SIGNALS:
    void isSyncingChanged();
    void lastSyncedAtChanged();
    void lastErrorChanged();
    void pullProgressChanged();
    void summarizedOnServerChanged();
    void manualAtChanged();

private:
    friend class SyncRun;

    void applyEventMark(const SyncAPI::Item &item, SyncStateFile &state, bool fromConflict);
    void applyAppearance(const SyncAPI::Item &item, SyncStateFile &state, bool fromConflict);
    void applyTimetable(const SyncAPI::Item &item, const QUuid &id, SyncStateFile &state, bool fromConflict);
    void applyReviewSet(const SyncAPI::Item &item, const QUuid &id, SyncStateFile &state, bool fromConflict);
    void applyReviewProgress(const SyncAPI::Item &item, const QUuid &id, SyncStateFile &state, bool fromConflict);
    void applyManualEvent(const SyncAPI::Item &item, const QUuid &id, SyncStateFile &state, bool fromConflict);
    void applyCategory(const SyncAPI::Item &item, const QUuid &id, SyncStateFile &state, LibraryStore &context,
                       bool fromConflict);
    void applyRecording(const SyncAPI::Item &item, const QUuid &id, SyncStateFile &state, LibraryStore &context,
                        bool fromConflict, const std::optional<RecordingPayload> &preDecoded);

    // The one upload every push operation is: `payload` put as the item `kind`/`id`; `recording` adds the
    // recording's own bookkeeping on success.
    QCoro::Task<> pushItem(QString kind, QString id, JsonValue payload, std::optional<QString> fingerprint,
                           QString key, PushTarget target, std::optional<RecordingPayload> recording = std::nullopt);
    // A failed upload: too large and conflicts are settled, anything else is thrown on.
    void handlePushFailure(const SyncAPI::Error &error, const QString &kind, const std::optional<QString> &fingerprint,
                           const QString &key, SyncStateFile &state, LibraryStore &context);

    // The engine changed the recording on the user's behalf: the push examines it, and the key counts as changed.
    void noteRecordingChange(const MeetingProject &project, const QString &key, bool schedule);
    // What the recording now holds becomes the agreed fingerprint of `key`. While a page is applied the hash of the
    // recording's payload (as it is now) is made on the pool before the page goes on (applyPage); otherwise at once.
    void agreeOnRecording(SyncStateFile &state, const QString &key, const MeetingProject &project);
    // The recording's summary document as last exchanged with the server, the base of a merge of two edits.
    std::optional<QByteArray> summaryBase(const QUuid &id) const;
    void keepSummaryBase(const QUuid &id, const std::optional<QByteArray> &document);
    struct PendingFingerprint {
        QString key;
        RecordingPayload payload;
    };
    // The key and fingerprint of each payload, on the thread pool.
    static QCoro::Task<QList<std::pair<QString, std::optional<QString>>>>
    hashRecordingPayloads(QList<PendingFingerprint> pending);

    void scheduleRun(Milliseconds delay);
    void startRunnerTask();
    void setSyncing(bool syncing);
    void setSavingRemote(bool saving) { m_savingRemote = saving; }
    void setRemoteUnsaved(bool unsaved) { m_remoteUnsaved = unsaved; }
    void handleSave(const LibrarySave &save, LibraryStore *container, bool idle);
    // The key's change time moves on to `date`; it never moves backwards.
    void noteChangeTime(const QString &key, Date date);
    // While server items wait for their save in `context`: which records item application wrote (and the user has
    // not written since), so that a save of them that is not the engine's own (the store's autosave) is no edit.
    void watchRemoteWrites(LibraryStore &context);
    void stopWatchingRemoteWrites();
    void watcherSawSave(bool onMainThread);
    static QCoro::Task<> runAfter(QPointer<SyncEngine> engine, Milliseconds delay, CancelToken token);
    static QCoro::Task<> runNow(QPointer<SyncEngine> engine, std::function<void()> then);
    static QCoro::Task<> remindManual(QPointer<SyncEngine> engine);
    static QCoro::Task<> defaultRunBody(SyncRun &run);

    Services m_services;
    Appearance m_appearance;
    RunBody m_runBody;

    bool m_isSyncing = false;
    std::optional<Date> m_lastSyncedAt;
    std::optional<QString> m_lastError;
    std::optional<PullProgress> m_pullProgress;
    QSet<QUuid> m_summarizedOnServer;
    bool m_pending = false;
    std::optional<CancelToken> m_soonTask;
    bool m_localDirty = true;
    Runner m_runner;
    QHash<QString, Date> m_changeTimes;
    bool m_savingRemote = false;
    std::optional<Date> m_lastLocalSave;
    QSet<RecordIdentity> m_dirtyModels;
    QHash<RecordIdentity, Date> m_modelTimes;
    bool m_needsFullScan = true;
    bool m_remoteUnsaved = false;
    // The records item application wrote since remote changes were last saved.
    QSet<RecordIdentity> m_remoteWrites;
    QMetaObject::Connection m_remoteWatch;
    // Engaged while applyPage applies an item: the fingerprints it is to hash on the pool, in order.
    std::optional<QList<PendingFingerprint>> m_pendingFingerprints;
    // Set while applyPage applies an item: the records of the recordings of the item's stretch, looked up at once.
    LibraryStore::ProjectLookup *m_projectLookup = nullptr;
    // Set while applyPage applies a stretch at whose start the run's user had no summary base kept: forgetting the
    // base of each new recording then asks the disk nothing, until a base is kept.
    bool m_noSummaryBases = false;
    // The same for the audio held of deleted recordings: with none held, a new recording has none to bring back.
    bool m_noAudioHolds = false;
    std::optional<QString> m_fullySyncedUser;
    bool m_accountSeen = false; // lastAccount: unset until the first accountChanged
    std::optional<QString> m_lastAccount;
    std::optional<Date> m_manualAt;
    bool m_savedWhileWindowless = true;
    QMetaObject::Connection m_saveWatcher;
    std::optional<Date> m_lastActivity;
    Date m_lastTokenCheck = Date::distantPast();
    Date m_retryAfter = Date::distantPast();
    qint64 m_failStreak = 0;
    std::optional<QString> m_runUserID;
    QSet<QString> m_tooLargeKeys;
    // The user and the state of the last run whose write of the state failed.
    std::optional<std::pair<QString, SyncStateFile>> m_unwrittenState;
};

} // namespace pelko

#pragma once
// The backup of recordings' audio to the user's own private cloud database, its restore for playback and its
// deletion when a recording is deleted for good. One process-wide instance; everything runs on the main thread, and
// flags (uploading, forgetting) and retry dates stand in for locks and retry loops. The window's library refresh
// kicks it, the player asks it for parts, and deleting a recording for good forgets it.
//
// Records: a manifest "m-<UUID>" per recording whose "parts" field lists its parts, and a part record
// "p-<UUID>-<fileName>" per part holding the compressed audio. A part's fileName starts with the device tag of the
// machine that uploaded it.
//
// This system has no such database: the shared instance is never capable, so a kick does nothing, forgetting only
// removes the local cache and nothing is ever restored. The rules are whole all the same, for a backend to plug in.
#include "core/date.h"
#include "integrations/audio_cloud_playback.h"
#include "integrations/cloudaudio/audio_cloud_ledger.h"
#include "integrations/cloudaudio/audio_cloud_rules.h"
#include "platform/cloud_audio_database.h"

#include <QByteArray>
#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QUuid>
#include <functional>
#include <memory>
#include <optional>

namespace pelko {

class LibraryStore;
class Settings;

class AudioCloudSync : public QObject, public AudioCloudPlayback
{
    Q_OBJECT
public:
    using CloudPart = AudioCloudPart;
    using Step = AudioCloudRules::Step;

    // One part to upload: the recording, the part under its cloud name and the local file that holds it.
    struct UploadItem {
        QUuid id;
        CloudPart part;
        QString file;
        // The part record's name.
        QString name() const;
        bool operator==(const UploadItem &) const = default;
    };

    struct Dependencies {
        std::shared_ptr<CloudAudioCapability> capability;
        // Called once, when the instance is made and capable.
        std::function<std::unique_ptr<CloudAudioDatabase>()> makeDatabase;
        std::shared_ptr<AudioCompressor> compressor;
        // The settings store of the switch and the ledger; the standard one when none.
        Settings *settings = nullptr;
        // True while a recording is starting, recording or paused: uploads never run beside one.
        std::function<bool()> recordingActive;
    };

    static constexpr double kAccountRetrySeconds = 600;
    static constexpr double kQuotaRetrySeconds = 3600;

    explicit AudioCloudSync(Dependencies dependencies, QObject *parent = nullptr);
    ~AudioCloudSync() override;

    // Made on first use with this system's capability (never capable here).
    static AudioCloudSync &shared();
    // The application tells the shared instance how to see a live recording.
    void setRecordingActiveCheck(std::function<bool()> check);

    // --- Records and parts lists (no state) ---
    static QString manifestRecordName(const QUuid &id);
    static QString partRecordName(const QUuid &id, const QString &fileName);
    // The entries whose name is not empty, does not start with ".", has at most 199 characters and holds no "/",
    // "\" or NUL, and whose offset and duration are finite and not negative; in their order.
    static QList<CloudPart> validParts(const QList<CloudPart> &parts);
    // The valid parts of a manifest record's "parts" text; empty on any failure.
    static QList<CloudPart> manifestParts(const CloudAudioRecord &record);
    // The list without entries of the part's name, with the part, sorted by start (stable).
    static QList<CloudPart> mergeParts(QList<CloudPart> parts, const CloudPart &part);
    // The parts list as compact JSON: objects with "fileName", "startOffset" and "duration".
    static QByteArray encodeParts(const QList<CloudPart> &parts);
    // Nothing unless the text is an array of objects that all carry the three keys with their types.
    static std::optional<QList<CloudPart>> decodeParts(const QByteArray &text);
    // The record names to delete when a recording is forgotten: its manifest, the records of its listed parts, and
    // each of `known` that names a part record of it.
    static QSet<QString> recordNamesToDelete(const QUuid &id, const QList<CloudPart> &parts, const QSet<QString> &known);

    // --- State ---
    bool capable() const override { return m_capable; }
    // The switch; off unless the setting says otherwise. Nothing in the application sets it.
    bool enabled() const;
    const std::optional<QString> &account() const { return m_account; }
    Date accountRetryAt() const { return m_accountRetryAt; }
    Date quotaRetryAt() const { return m_quotaRetryAt; }
    bool isUploading() const { return m_uploading; }
    bool isForgetting() const { return m_forgetting; }
    const QSet<QString> &bad() const { return m_bad; }
    const QSet<QUuid> &forgotten() const { return m_forgotten; }
    AudioCloudLedger &ledger() { return m_ledger; }
    // This machine's tag, made once and stored.
    QString deviceTag() const;

    // --- Account, calls and failures ---
    // The signed-in user's record name; nothing when the backup cannot work now. A failed query is not repeated for
    // ten minutes. A different user than the one seen last drops the whole restore cache.
    QCoro::Task<std::optional<QString>> currentAccount();
    // The failure's step, after forgetting the account (account) or holding uploads for an hour (quota).
    Step step(const CloudAudioError &error);
    QCoro::Task<std::optional<CloudAudioError>> save(CloudAudioRecord record, CloudAudioDatabase::SavePolicy policy);
    QCoro::Task<CloudAudioDatabase::Result<CloudAudioRecord>> record(QString recordName);

    // --- Uploads ---
    // The project's audio on this machine under cloud names: its recording parts whose files are here, or, for an
    // imported audio or video file without recording parts, that file. Names that could leave the recording's folder
    // are left out like missing files.
    QList<AudioCloudFile> localParts(const MeetingProject &project) const override;
    QList<UploadItem> uploadItems(const MeetingProject &project) const;
    static bool isLiveProject(const QUuid &id, LibraryStore &context);
    // Resumes queued deletions, then, when the switch is on, collects what is not uploaded yet and starts one upload
    // cycle in a task of its own. `stillCurrent` tells whether the library still belongs to the signed-in user.
    void kick(LibraryStore &context, std::function<bool()> stillCurrent);
    QCoro::Task<> runUploads(QList<UploadItem> items, std::function<bool()> stillCurrent, QPointer<LibraryStore> context);
    QCoro::Task<std::optional<CloudAudioError>> uploadPart(UploadItem item, QString account);
    QCoro::Task<std::optional<CloudAudioError>> appendToManifest(QUuid id, CloudPart part);

    // --- Forgetting ---
    // A recording deleted for good: its restore cache goes at once; when capable, its cloud records are queued for
    // deletion and a deletion cycle starts.
    void forget(const QUuid &recordingID);
    // Drops queued deletions of recordings that are in the library again, then starts a cycle for the rest.
    void resumeForgets(LibraryStore &context, std::function<bool()> stillCurrent);
    QCoro::Task<> runForgets(QSet<QUuid> only);

    // --- Restore ---
    // The valid parts of the recording's manifest; nothing (never an empty list) when there are none or the
    // backup cannot be used now.
    QCoro::Task<std::optional<QList<CloudPart>>> cloudParts(QUuid id);
    QCoro::Task<std::optional<QList<AudioCloudPart>>> remoteParts(QUuid id) override;
    QCoro::Task<bool> download(QUuid id, QList<AudioCloudPart> parts, QSet<QString> skipping) override;
    QList<AudioCloudFile> cachedParts(const QUuid &id) const override;
    QString cacheFolder(const QUuid &id) const override;
    // "CloudAudio" in the application's data folder.
    static QString cacheRoot();

private:
    Settings &settings() const;
    Date now() const;
    // Runs the task from the event loop, never inside the caller.
    void startTask(std::function<QCoro::Task<>()> make);
    // One forget entry of a deletion cycle; false ends the cycle.
    QCoro::Task<bool> forgetEntry(AudioCloudLedger::Forget entry, QString account);
    // Whether a cycle may go on after a failure of this step (skip and conflict go on).
    static bool goesOn(Step step);
    static void removeCacheFolder(const QString &folder);

    bool m_capable = false;
    std::optional<QString> m_account;
    Date m_accountRetryAt = Date::distantPast();
    Date m_quotaRetryAt = Date::distantPast();
    bool m_uploading = false;
    bool m_forgetting = false;
    QSet<QString> m_bad;
    QSet<QUuid> m_forgotten;
    Settings *m_settings = nullptr;
    AudioCloudLedger m_ledger;
    std::unique_ptr<CloudAudioDatabase> m_db;
    std::shared_ptr<AudioCompressor> m_compressor;
    std::function<bool()> m_recordingActive;
};

} // namespace pelko

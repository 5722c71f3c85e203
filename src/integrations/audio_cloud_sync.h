#pragma once
// The backup of recordings' audio to the user's own cloud database. Linux has no such per-user database, so the
// backup is never possible here and a kick starts nothing; the window still kicks it, as on every platform.
// One process-wide instance. Main thread only.
#include "integrations/audio_cloud_playback.h"

#include <QObject>
#include <QUuid>
#include <functional>

namespace pelko {

class LibraryStore;

class AudioCloudSync : public QObject, public AudioCloudPlayback
{
    Q_OBJECT
public:
    using CloudPart = AudioCloudPart;

    static AudioCloudSync &shared();

    // Whether a backup can run at all on this system.
    static bool isAvailable() { return false; }

    // When the backup is possible and switched on, starts uploading the recordings of `context` whose audio is
    // not backed up yet; `stillCurrent` is asked before each step whether the account is still the current one.
    void kick(LibraryStore &context, std::function<bool()> stillCurrent);
    // A recording deleted for good: its local cloud-audio cache and, when the cloud database is available, its
    // cloud records go. Only the cache folder can exist here.
    void forget(const QUuid &recordingID);

    // The player's side: never capable here, so nothing is listed, fetched or cached, and no part of this machine
    // has a cloud name.
    bool capable() const override { return isAvailable(); }
    QCoro::Task<std::optional<QList<AudioCloudPart>>> remoteParts(QUuid id) override;
    QCoro::Task<bool> download(QUuid id, QList<AudioCloudPart> parts, QSet<QString> skipping) override;
    QList<AudioCloudFile> localParts(const MeetingProject &project) const override;
    QList<AudioCloudFile> cachedParts(const QUuid &id) const override;
    QString cacheFolder(const QUuid &id) const override;

private:
    AudioCloudSync() = default;
};

} // namespace pelko

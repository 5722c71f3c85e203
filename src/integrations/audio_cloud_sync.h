#pragma once
// The backup of recordings' audio to the user's own cloud database. Linux has no such per-user database, so the
// backup is never possible here and a kick starts nothing; the window still kicks it, as on every platform.
// One process-wide instance. Main thread only.
#include <QObject>
#include <QUuid>
#include <functional>

namespace pelko {

class LibraryStore;

class AudioCloudSync : public QObject
{
    Q_OBJECT
public:
    static AudioCloudSync &shared();

    // Whether a backup can run at all on this system.
    static bool isAvailable() { return false; }

    // When the backup is possible and switched on, starts uploading the recordings of `context` whose audio is
    // not backed up yet; `stillCurrent` is asked before each step whether the account is still the current one.
    void kick(LibraryStore &context, std::function<bool()> stillCurrent);
    // A recording deleted for good: its local cloud-audio cache and, when the cloud database is available, its
    // cloud records go. Neither exists here.
    void forget(const QUuid &recordingID);

private:
    AudioCloudSync() = default;
};

} // namespace pelko

#pragma once
// The audio of recordings deleted for good that the sync server knows: their recording folder and imported source
// file are moved aside into "PendingDeletion/<UUID>" instead of being deleted, so they can come back when the
// deletion is withdrawn, and are removed for good once the delete is final or the hold has expired. One record
// per held recording lives in the user defaults under "trash.holdInfo"; records and folders are guarded by one
// recursive lock.
//
// No file operation here reports an error: each one ignores its failure and what happened is read back from the
// disk, so a later sweep tries again. Nothing is ever overwritten, no symbolic link is followed, and every path is
// built from a canonical UUID text or a sanitised file name, so none leaves the application's data folder.
#include "core/date.h"
#include "sync/recording_payload.h"

#include <QHash>
#include <QRecursiveMutex>
#include <QString>
#include <QStringList>
#include <QUuid>
#include <optional>

namespace pelko {

class AudioHold
{
public:
    enum class State { held, released, dropped };
    struct Info {
        State state = State::held;
        // When the hold began, on the server's clock; nothing when the clock was not known then.
        std::optional<Date> at;
        // The recording's device-only fields, handed back once when it comes back.
        std::optional<RecordingPayload::LocalFields> local;
        // The recording folder could not be moved and is still in place.
        bool leftRecording = false;
        // The name of a source file that could not be moved and is still in the Sources folder.
        std::optional<QString> leftSource;

        JsonObject toJson() const;
        static std::optional<Info> fromJson(const QJsonObject &object);
    };
    static constexpr auto kInfoKey = "trash.holdInfo";
    // A hold that nobody settles expires once more than this has passed since its date on the server's clock.
    static constexpr double kHoldLifetime = 2592000.0;

    AudioHold() = delete;

    // Every reader and writer of the records and the hold folders takes it; hold() expects its caller to hold it.
    static QRecursiveMutex &lock();

    static QString pendingDeletionFolder();
    // "PendingDeletion/<UUID>" in the application's data folder.
    static QString holdFolder(const QUuid &id);

    // The records by recording id text; empty when missing or not decodable as a whole. Called under the lock.
    static QHash<QString, Info> loadInfo();
    // An empty set removes the key.
    static void saveInfo(const QHash<QString, Info> &records);
    // Sets the id's record, or removes it with nothing.
    static void setInfo(const QUuid &id, const std::optional<Info> &info);
    static std::optional<Info> info(const QUuid &id);

    // `folder`/`name` when nothing is there, else the first free `name`-2, `name`-3, …
    static QString uniqueURL(const QString &folder, const QString &name);
    // The children of `folder` named `name` (number 1) or `name`-<n>, by number, ascending.
    static QStringList variants(const QString &folder, const QString &name);
    // Whether a regular file lies anywhere below `folder`, hidden ones included.
    static bool containsRegularFile(const QString &folder);
    // Moves `source` to `destination`, or into it when it exists: a file whose target exists is deleted when the
    // bytes are equal and left where it is when they differ. `source` goes once no file remains in it.
    static void mergeMove(const QString &source, const QString &destination);

    // Caller holds lock(). Moves `recordingFolder` to "recording" and `sourceFile` into "source" inside the hold
    // folder (with "-2", "-3"… when an earlier hold left those names taken), then notes in `info` what stayed
    // behind. A hold folder left without a file is removed. The caller stores the record.
    static void hold(const QUuid &id, const QString &recordingFolder, const std::optional<QString> &sourceFile,
                     Info &info);
    // Moves the held files back (the newest hold first) and marks the record released.
    static void restore(const QUuid &id);
    // Whether any recording may have a record or a hold folder (false only when there is certainly none).
    static bool anyHeld();
    // The local fields of a released record, once.
    static std::optional<RecordingPayload::LocalFields> takeLocalFields(const QUuid &id);
    // The delete is final: the record turns dropped and its files are purged on the thread pool.
    static void drop(const QUuid &id);
    // sweep() on the thread pool, behind everything the user waits for.
    static void sweepInBackground(std::optional<Date> serverNow);
    // Returns once every purge and sweep started on the pool so far has ended. They read and write the records in
    // the standard user defaults and the folders of the data folder as they are when they run: whoever replaces
    // either waits here first, or a purge still on its way would work on a store that is gone. The program waits
    // before it shows another library and when it quits; Settings::setStandard, the tests' way of replacing the
    // user defaults (and, between test classes, of going with the data folder), waits here by itself.
    static void waitForBackgroundWork();
    // Removes what a dropped record still holds; the record goes when nothing remains.
    static void purge(const QUuid &id);
    // Removes the record and touches no file.
    static void forget(const QUuid &id);
    // Visits every hold once: purges dropped ones, finishes restores, moves files left behind, and with the
    // server's time stamps undated holds and drops those past their lifetime, unless a user's delete is pending.
    // Holds the lock throughout; meant for a worker thread.
    static void sweep(std::optional<Date> serverNow);
};

} // namespace pelko

#pragma once
// The audio of recordings deleted for good that the sync server knows: their recording folder and imported source
// file are moved aside into "PendingDeletion/<UUID>" instead of being deleted, so they can come back when the
// deletion is withdrawn. One record per held recording lives in the user defaults under "trash.holdInfo"; records
// and folders are guarded by one recursive lock.
#include "core/date.h"
#include "sync/recording_payload.h"

#include <QHash>
#include <QRecursiveMutex>
#include <QString>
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
        // The recording's device-only fields, for when it comes back.
        std::optional<RecordingPayload::LocalFields> local;
        // The recording folder could not be moved and is still in place.
        bool leftRecording = false;
        // The name of a source file that could not be moved.
        std::optional<QString> leftSource;

        JsonObject toJson() const;
        static std::optional<Info> fromJson(const QJsonObject &object);
    };
    static constexpr auto kInfoKey = "trash.holdInfo";

    AudioHold() = delete;

    // Every reader and writer of the records and the hold folders takes it; hold() expects its caller to hold it.
    static QRecursiveMutex &lock();

    // "PendingDeletion/<UUID>" in the application's support folder. The id is the only part that varies, so no
    // path leaves that folder.
    static QString holdFolder(const QUuid &id);

    // All records by recording id text; empty when missing or not decodable as a whole.
    static QHash<QString, Info> loadInfo();
    static std::optional<Info> info(const QUuid &id);
    static void setInfo(const QUuid &id, const Info &info);

    // Caller holds lock(). Moves `recordingFolder` to "recording" and `sourceFile` into "source" inside the hold
    // folder (with "-2", "-3"… when an earlier hold left those names taken), then notes in `info` what stayed
    // behind. A hold folder left without a file is removed.
    static void hold(const QUuid &id, const QString &recordingFolder, const std::optional<QString> &sourceFile,
                     Info &info);

    // The maintenance run over held audio, for all held recordings or one; safe on a worker thread.
    static void sweep(std::optional<Date> serverNow, std::optional<QUuid> id);

private:
    static void saveInfo(const QHash<QString, Info> &records);
    static QString uniquePath(const QString &folder, const QString &name);
    static bool containsRegularFile(const QString &folder);
};

} // namespace pelko

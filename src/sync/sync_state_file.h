#pragma once
// The sync bookkeeping of one user, "sync-state.json" in the user's account folder. Of it, the bin reads only
// `hashes`: change key ("recording/<UUID>") to the fingerprint of the payload last pushed, so a key that is there
// names a record the server has received.
#include <QHash>
#include <QString>
#include <optional>

namespace pelko {

struct SyncStateFile {
    static constexpr auto kFileName = "sync-state.json";

    QHash<QString, QString> hashes;

    // The file of the user; nothing for an id that names no account folder.
    static std::optional<QString> path(const QString &userID);
    // A missing or undecodable file gives a fresh, empty state.
    static SyncStateFile load(const QString &userID);
};

} // namespace pelko

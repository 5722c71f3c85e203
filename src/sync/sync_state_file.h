#pragma once
// The sync bookkeeping of one user, "sync-state.json" in the user's account folder: how far the change feed was
// pulled and what was last exchanged with the server for each item key ("recording/<UUID>", ...). A key in
// `hashes` names a record the server has received.
//
// The wipe generation stops a run that loaded the state before the user's local data was wiped from writing the
// file back afterwards: the wipe raises it first, and a state saves only while its generation is still current.
#include "sync/item_key_map.h"

#include <QHash>
#include <QSet>
#include <QString>
#include <optional>

namespace pelko {

struct SyncStateFile {
    static constexpr auto kFileName = "sync-state.json";

    // The change cursor: the "next" of the last changes page applied; 0 for none yet.
    qint64 since = 0;
    // The set of item kinds the state was built for; 5 or less makes the next run pull everything.
    qint64 kindsVersion = 0;
    // Item key → fingerprint of the version last exchanged.
    ItemFingerprints hashes;
    // Event-mark item key → the event key it stands for.
    QHash<QString, QString> eventIDs;
    // Ids of recordings whose server version waits until the local one is no longer busy.
    QSet<QString> deferred;
    // Recording item key → fingerprint of its notes as last exchanged.
    ItemFingerprints notesHashes;
    // Recording item key → whether the version last exchanged was in the bin.
    ItemFlags trashed;
    // The user's wipe generation when the state was loaded; never stored.
    qint64 wipes = 0;

    // The file of the user; nothing for an id that names no account folder.
    static std::optional<QString> path(const QString &userID);
    // Never fails: a missing or unreadable file, or one with a key of the wrong type, gives the fresh state.
    static SyncStateFile load(const QString &userID);
    // Replaces the file whole, or writes nothing: when the generation moved on since the load, without an account
    // folder, or when the write fails. A write that fails part way (a full disk) leaves the previous file as it was.
    // False only when the write failed; a state whose generation moved on is dropped as meant and gives true.
    static bool save(const SyncStateFile &state, const QString &userID);

    static qint64 wipeGeneration(const QString &userID);
    static void bumpWipeGeneration(const QString &userID);
};

// Sets the key's entry, or removes it when there is no value: a fingerprint that could not be made leaves the key
// as if never exchanged.
void setOrRemoveEntry(ItemFingerprints &entries, const QString &key, const std::optional<QString> &value);

} // namespace pelko

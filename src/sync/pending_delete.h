#pragma once
// Recordings deleted for good on this device whose deletion the server has not confirmed yet, per user, the
// restore marks of recordings taken out of the bin, and the decisions taken when a pending delete meets the
// server's copy. Everything lives in the user defaults, read and written whole on each call; any thread, no lock.
#include "core/date.h"

#include <QHash>
#include <QList>
#include <QMetaType>
#include <QSet>
#include <QString>
#include <QUuid>
#include <optional>

namespace pelko {

class PendingDelete
{
public:
    struct Entry {
        // When the deletion counts from. A manual entry is the local time of the delete; an automatic one is
        // already on the server's clock.
        Date at;
        // Made by the bin's automatic expiry rather than by the user.
        bool automatic = false;
        bool operator==(const Entry &) const = default;
    };

    // The answer to a conflict reply for a pushed recording delete.
    struct Conflict {
        enum class Kind { retry, accepted, keep, withdraw };
        Kind kind = Kind::keep;
        // For retry: the modification time to send the delete again with.
        std::optional<Date> at;

        static Conflict retry(Date at) { return {Kind::retry, at}; }
        static Conflict accepted() { return {Kind::accepted, std::nullopt}; }
        static Conflict keep() { return {Kind::keep, std::nullopt}; }
        static Conflict withdraw() { return {Kind::withdraw, std::nullopt}; }
        bool operator==(const Conflict &) const = default;
    };

    // The answer when a pulled server recording meets a pending delete.
    enum class Verdict { accept, keep, withdraw };

    static constexpr auto kKeyPrefix = "trash.pendingDelete.";
    static constexpr auto kRestoredAtKey = "trash.restoredAt";
    // Restore marks this old or older are dropped when a mark is set (60 days).
    static constexpr double kRestoreMarkLifetime = 5184000.0;

    PendingDelete() = delete;

    // The user's entries by recording id text; empty when missing or not readable as a whole.
    static QHash<QString, Entry> load(const QString &userID);
    // An empty dictionary removes the user's key.
    static void save(const QHash<QString, Entry> &entries, const QString &userID);
    static std::optional<Entry> entry(const QUuid &id, const std::optional<QString> &userID);
    // Stores an entry for each id whose stored one is missing or differs, then writes the dictionary back.
    static void mark(const QList<QUuid> &ids, const QString &userID, Date at, bool automatic);
    static void clear(const QUuid &id, const std::optional<QString> &userID);
    // The user's pending ids that are UUIDs.
    static QSet<QUuid> ids(const QString &userID);
    // The ids pending for any user of this device, as stored (ids that are not UUIDs included).
    static QSet<QString> allIDs();

    // The entry's time on the server's clock: an automatic entry is on it already.
    static Date serverDate(const Entry &entry);
    static Verdict verdict(const Entry &entry, Date entryServerDate, bool serverDeleted, bool serverInBin,
                           std::optional<Date> serverModifiedAt);
    static Conflict resolveConflict(bool entryAutomatic, bool serverDeleted, bool payloadReadable, bool serverInBin,
                                    std::optional<Date> serverModifiedAt);

    // Restore marks by recording id text, in seconds since 1970; empty when missing or not all numbers.
    static QHash<QString, double> restoreMarks();
    // When the recording was last taken out of the bin here.
    static std::optional<Date> restoredAt(const QUuid &id);
    // Stamps the ids with the current time, dropping marks that have grown too old.
    static void markRestored(const QList<QUuid> &ids);
    static void clearRestoreMark(const QUuid &id);

    // The bin date of a local recording once the server's copy is applied to it; nothing for "not in the bin".
    // `trashedAtLastSync` is the sync state's record of the recording's bin state at the last sync.
    static std::optional<Date> mergedDeletedAt(std::optional<bool> trashedAtLastSync, std::optional<Date> local,
                                               std::optional<Date> server, std::optional<Date> restoreMark,
                                               std::optional<Date> serverModifiedAt);

private:
    static void saveRestoreMarks(const QHash<QString, double> &marks);
};

} // namespace pelko

Q_DECLARE_METATYPE(pelko::PendingDelete::Verdict)
Q_DECLARE_METATYPE(pelko::PendingDelete::Conflict)

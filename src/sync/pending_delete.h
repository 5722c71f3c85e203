#pragma once
// Recordings deleted for good on this device whose deletion the server has not confirmed yet, per user, and the
// restore marks of recordings taken out of the bin. Both live in the user defaults; any thread.
#include "core/date.h"

#include <QHash>
#include <QList>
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
        // Made by the automatic purge of old bin entries.
        bool automatic = false;
        bool operator==(const Entry &) const = default;
    };
    static constexpr auto kKeyPrefix = "trash.pendingDelete.";
    static constexpr auto kRestoredAtKey = "trash.restoredAt";
    // Restore marks this old are dropped when a mark is set.
    static constexpr double kRestoreMarkLifetime = 60.0 * 86400.0;

    // The user's entries by recording id text; empty when missing or not of this shape.
    static QHash<QString, Entry> entries(const QString &userID);
    // Records an entry dated `at` for each id, replacing an earlier one.
    static void mark(const QList<QUuid> &ids, const QString &userID, Date at, bool automatic);

    // When the recording was last taken out of the bin here.
    static std::optional<Date> restoredAt(const QUuid &id);
    // Stamps the ids with the current time.
    static void markRestored(const QList<QUuid> &ids);
    static void clearRestoreMark(const QUuid &id);

private:
    static void save(const QHash<QString, Entry> &entries, const QString &userID);
};

} // namespace pelko

#pragma once
// What a recording of this device looked like when another device continued it, kept in the user defaults under
// "live.handoffPending" as JSON keyed by the recording id's upper-case text. A value that does not decode reads
// as no snapshots at all.
#include "core/date.h"

#include <QByteArray>
#include <QMap>
#include <QString>
#include <QUuid>
#include <optional>

namespace pelko {

inline constexpr auto kHandoffPendingKey = "live.handoffPending";

class HandoffPending
{
public:
    struct Snap {
        qint64 title = 0;
        std::optional<QString> category;
        qint64 notes = 0;
        std::optional<Date> at;
        bool operator==(const Snap &) const = default;
    };

    static QMap<QString, Snap> load();
    static void save(const QMap<QString, Snap> &snaps);
    // Removes the recording's snapshot; writes only when there was one. Returns whether there was.
    static bool forget(const QUuid &recordingID);
    // FNV-1a of the canonical JSON of the notes document the data holds; 0 without data or a document.
    static qint64 notesDigest(const std::optional<QByteArray> &data);
};

} // namespace pelko

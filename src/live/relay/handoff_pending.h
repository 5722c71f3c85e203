#pragma once
// What a recording of this device looked like when another device continued it, kept in the user defaults under
// "live.handoffPending" as a data value holding JSON keyed by the recording id's upper-case text. A value that does not decode reads
// as no snapshots at all.
#include "core/date.h"

#include <QByteArray>
#include <QMap>
#include <QString>
#include <QUuid>
#include <optional>

namespace pelko {

class MeetingProject;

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

    // A snapshot this old or older is no longer current.
    static constexpr double kMaxAge = 172800.0;

    static QMap<QString, Snap> load();
    static void save(const QMap<QString, Snap> &snaps);
    // Removes the recording's snapshot; writes only when there was one. Returns whether there was.
    static bool forget(const QUuid &recordingID);
    // Keeps a snapshot of the recording's title, course and notes as they are now, replacing an older one.
    static void remember(const MeetingProject &project);
    // The recording's snapshot while it is current. One without a time stamp is returned as it is and stamped
    // now, so its 48 hours start at the first look-up; one that reached the age limit is taken out and not
    // returned.
    static std::optional<Snap> snap(const QUuid &recordingID);
    // FNV-1a of the canonical JSON of the notes document the data holds; 0 without data or a document.
    static qint64 notesDigest(const std::optional<QByteArray> &data);
};

} // namespace pelko

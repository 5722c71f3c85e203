#pragma once
// What another device's live session hands over when this device takes its recording: the session itself, its
// caption segments and its shared notes. The relay that fetches them fills these in; the recording controller
// seeds its lines from them.
#include "live/wire/live_wire.h"

#include <QList>
#include <QString>
#include <QUuid>
#include <optional>

namespace pelko {

struct LiveTakeoverPlan {
    LiveSession session;
    QUuid recordingID;
    QList<LiveSegment> segments;
    std::optional<LiveNotes> notes;
    bool complete = false;

    // The recording id as another device sent it: only a well-formed UUID is taken, so that text from elsewhere
    // never becomes part of a folder path.
    static std::optional<QUuid> parseRecordingID(const QString &text);
};

// The answer of a seed fetch: the session's segments from its beginning, its notes, and whether the list is the
// session's whole transcript.
struct TakeoverSeed {
    QList<LiveSegment> segments;
    std::optional<LiveNotes> notes;
    bool complete = false;
};

} // namespace pelko

#pragma once
// Which transcript lines show their speaker above them. A transcript with one voice shows no names at all; once a
// second speaker appears, a name is shown wherever the speaker changes, the first line with a speaker included.
#include "model/transcript_segment.h"

#include <QHash>
#include <QList>
#include <QString>

namespace pelko {

// Speakers are compared trimmed of spaces; lines without one (or with only spaces) neither get a label nor end a
// speaker's turn. Empty while fewer than two distinct speakers occur; otherwise line id -> speaker text.
QHash<qint64, QString> speakerLabels(const QList<TranscriptSegment> &lines);

} // namespace pelko

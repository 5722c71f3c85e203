#pragma once
// Which transcript line is playing: the last line that starts at or before the position.
#include "model/transcript_segment.h"

#include <QList>
#include <optional>

namespace pelko {

// `lines` in display order (ascending start). A bisection, except that a line without a start on the way makes it
// walk from the end instead. In a pause between lines, and after the last line, the earlier line stays current;
// of lines with the same start the later one wins. Nothing before the first line's start.
std::optional<qint64> playingSegmentID(double at, const QList<TranscriptSegment> &lines);

} // namespace pelko

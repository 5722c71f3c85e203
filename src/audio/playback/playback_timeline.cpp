/*
 * Turns the pieces into frame positions with one running cursor, the end of what has been placed
 * so far. Each file is probed for its real length, placed at the cursor or at its own later start,
 * and then moves the cursor past itself, which keeps the segments ordered and apart.
 */
#include "audio/playback/playback_timeline.h"

#include "audio/playback/segment_reader.h"

#include <cmath>

namespace pelko {

qint64 timelineFrame(double seconds)
{
    return std::llround(seconds * ComposedTimeline::kSampleRate);
}

std::optional<ComposedTimeline> composeTimeline(const QList<TranscriptPlayerPiece> &pieces)
{
    ComposedTimeline timeline;
    qint64 cursor = 0;
    for (const TranscriptPlayerPiece &piece : pieces) {
        const SegmentProbe probe = probeSegment(piece.url);
        if (probe.outcome == SegmentProbe::Outcome::unreadable)
            return std::nullopt;
        if (probe.outcome == SegmentProbe::Outcome::noAudio
            || double(probe.frames) <= ComposedTimeline::kMinimumPieceSeconds * ComposedTimeline::kSampleRate)
            continue;
        const qint64 start = std::isfinite(piece.start) ? timelineFrame(piece.start) : 0;
        qint64 at = cursor;
        // An earlier start is ignored and the piece follows directly. With the cursor at 48000, a
        // start at 72000 leaves 0.5 s of silence but no gap entry; 72001 adds one.
        if (start > cursor) {
            if (double(start - cursor) / ComposedTimeline::kSampleRate > ComposedTimeline::kMinimumGapSeconds)
                timeline.gaps.append({double(cursor) / ComposedTimeline::kSampleRate,
                                      double(start) / ComposedTimeline::kSampleRate});
            at = start;
        }
        timeline.segments.append({piece.url, probe.reader, at, probe.frames});
        cursor = at + probe.frames;
    }
    if (cursor <= 0)
        return std::nullopt;
    timeline.frames = cursor;
    return timeline;
}

} // namespace pelko

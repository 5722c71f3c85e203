#pragma once
// A recording's audio pieces laid out as one timeline of 48 kHz mono frames: each file at its place, silence in
// between, and the silent stretches long enough to count as gaps. Composing only reads the files' headers; the
// audio itself is read while playing (TimelineDevice).
#include <QList>
#include <QString>
#include <optional>

namespace pelko {

// One audio file meant to start at `start` timeline seconds; `duration` is what the record says, the timeline
// uses the file's real length.
struct TranscriptPlayerPiece {
    QString url; // a local file path
    double start = 0.0;
    double duration = 0.0;
    bool operator==(const TranscriptPlayerPiece &) const = default;
};

// A closed range of timeline seconds without audio.
struct PlaybackGap {
    double lower = 0.0;
    double upper = 0.0;
    bool operator==(const PlaybackGap &) const = default;
};

struct TimelineSegment {
    enum class Reader { soundFile, media };
    QString path;
    Reader reader = Reader::soundFile;
    qint64 startFrame = 0;
    qint64 frames = 0;
    bool operator==(const TimelineSegment &) const = default;
};

struct ComposedTimeline {
    static constexpr int kSampleRate = 48000;
    // Silence of this length or less is not worth reporting as a gap.
    static constexpr double kMinimumGapSeconds = 0.5;
    // Files this short hold nothing worth placing.
    static constexpr double kMinimumPieceSeconds = 0.02;

    QList<TimelineSegment> segments; // in timeline order, never overlapping
    QList<PlaybackGap> gaps;
    qint64 frames = 0;

    double durationSeconds() const { return double(frames) / kSampleRate; }
};

// Places the pieces in list order. A file without audio, or of 0.02 s or less, is skipped; a file that cannot be
// read fails the whole timeline, as does a timeline on which nothing could be placed. Blocks; any thread.
std::optional<ComposedTimeline> composeTimeline(const QList<TranscriptPlayerPiece> &pieces);

// Seconds as a frame of the timeline, to the nearest frame.
qint64 timelineFrame(double seconds);

} // namespace pelko

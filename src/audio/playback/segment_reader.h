#pragma once
// Reading one placed file of the timeline as 48 kHz mono float frames. Recording parts are read through the
// sound-file module (libsndfile); anything it cannot open (an imported MP3 or video) is decoded through the media
// module (FFmpeg).
#include "audio/playback/playback_timeline.h"

#include <memory>

namespace pelko {

struct SegmentProbe {
    enum class Outcome { audio, noAudio, unreadable };
    Outcome outcome = Outcome::unreadable;
    TimelineSegment::Reader reader = TimelineSegment::Reader::soundFile;
    qint64 frames = 0; // the file's real length in timeline frames
};

// Opens the file only to learn what it holds and how long it is.
SegmentProbe probeSegment(const QString &path);

class SegmentReader
{
public:
    // Nothing when the file cannot be opened (any more); the timeline then plays silence in its place.
    static std::unique_ptr<SegmentReader> open(const TimelineSegment &segment);
    virtual ~SegmentReader() = default;

    // Writes `count` frames starting `offset` frames into the file; what the file does not hold reads as silence.
    // Consecutive reads are cheapest.
    virtual void read(qint64 offset, float *out, qint64 count) = 0;
};

} // namespace pelko

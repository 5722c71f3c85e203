#pragma once
// The first audio stream of any audio or video file FFmpeg can read, decoded and converted to interleaved float
// samples at a rate and channel count of the caller's choosing, optionally limited to one time range. Blocks;
// one thread owns a reader. The FFmpeg headers stay inside the .cpp.
#include "transcription/transcription_service.h"

#include <QString>
#include <expected>
#include <memory>
#include <optional>
#include <vector>

namespace pelko {

// A time range in the units the callers count in: 1/600 of a second.
struct MediaTimeRange {
    static constexpr qint64 kTimescale = 600;
    qint64 start = 0;
    qint64 duration = 0;

    // Both rounded to the nearest tick.
    static MediaTimeRange fromSeconds(double start, double duration);
    double startSeconds() const { return double(start) / kTimescale; }
    double durationSeconds() const { return double(duration) / kTimescale; }
    bool operator==(const MediaTimeRange &) const = default;
};

class MediaAudioReader
{
public:
    // A file that cannot be read as media fails with a platform failure; one without audio with noAudioTrack.
    static std::expected<std::unique_ptr<MediaAudioReader>, TranscriptionFailure> open(const QString &path);
    ~MediaAudioReader();
    MediaAudioReader(const MediaAudioReader &) = delete;
    MediaAudioReader &operator=(const MediaAudioReader &) = delete;

    int sourceSampleRate() const;
    int sourceChannels() const;

    // Must be called once before the first read.
    bool setOutput(int sampleRate, int channels);
    // Seeks to the start of `range` and ends reading at its end.
    bool limitTo(const MediaTimeRange &range);

    // The next samples, interleaved; an empty block at the end of the stream (or of the range).
    std::expected<std::vector<float>, TranscriptionFailure> read();

    // The library's text for one of its error codes, for messages.
    static QString errorText(int code);

private:
    struct Private;
    explicit MediaAudioReader(std::unique_ptr<Private> d);
    std::unique_ptr<Private> d;
};

} // namespace pelko

/*
 * Measures audio files for the timeline and reads them back as timeline frames. probeSegment()
 * tries the sound-file module first and the media decoder second, and records which one worked;
 * SegmentReader::open() follows that record, so a file is read by the same route that measured it.
 * Both readers fill the output with zeros first and then overwrite what they can deliver, so a
 * failed or short read comes out as silence. Each keeps its place in the file between calls to
 * make consecutive reads cheap.
 */
#include "audio/playback/segment_reader.h"

#include "audio/sound_file_module.h"
#include "core/module_loader.h"
#include "library/media_duration.h"
#include "transcription/media_audio_reader.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace pelko {
namespace segment_reader_detail {

// The readers count in this rate, and the integer division below is exact as long as kTimescale
// divides it.
constexpr int kRate = ComposedTimeline::kSampleRate;
// Timeline frames per tick of a MediaTimeRange.
constexpr qint64 kFramesPerTick = kRate / MediaTimeRange::kTimescale;

// The file through the sound-file module; nothing when it does not open (or the module is missing, which leaves
// the file to the media reader).
std::unique_ptr<SoundFileReader> openSoundFile(const QString &path)
{
    SoundFileModule *soundFiles = loadModule<SoundFileModule>();
    if (!soundFiles)
        return nullptr;
    auto opened = soundFiles->open(path);
    return opened ? std::move(*opened) : nullptr;
}

// Owns the open file and seeks in it as needed. Reads at the timeline's own rate are copied
// through; other rates are resampled in read().
class SoundFilePlayer final : public SegmentReader
{
public:
    explicit SoundFilePlayer(std::unique_ptr<SoundFileReader> file) : m_file(std::move(file)) {}

    void read(qint64 offset, float *out, qint64 count) override
    {
        std::fill(out, out + count, 0.0f);
        const int sampleRate = m_file->sampleRate();
        if (sampleRate == kRate) {
            const std::vector<float> mono = sourceFrames(offset, count);
            std::copy(mono.begin(), mono.end(), out);
            return;
        }
        // Linear interpolation between the source frames around each timeline frame; positions are computed from
        // the offset, so a read after a seek lands on the same samples as a straight run.
        const double step = double(sampleRate) / kRate;
        // The source frames needed run from the one at or before the first position to the one
        // after the last. For a 44.1 kHz file the step is 0.91875: offset 100 with count 2 gives
        // positions 91.875 and 92.79375, so frames 91 to 93 are read.
        const qint64 first = qint64(std::floor(double(offset) * step));
        const qint64 last = qint64(std::floor(double(offset + count - 1) * step)) + 1;
        const std::vector<float> mono = sourceFrames(first, last - first + 1);
        for (qint64 i = 0; i < count; ++i) {
            const double position = double(offset + i) * step - double(first);
            const auto index = size_t(position);
            const double fraction = position - double(index);
            const float a = index < mono.size() ? mono[index] : 0.0f;
            // At the file's last frame there is no right neighbour, so the frame is held instead
            // of being blended toward zero. Past that, both values are zero.
            const float b = index + 1 < mono.size() ? mono[index + 1] : a;
            out[i] = float(a + (b - a) * fraction);
        }
    }

private:
    // Frames of the file from `first`, mixed to mono; shorter at the end of the file.
    std::vector<float> sourceFrames(qint64 first, qint64 count)
    {
        const int channels = m_file->channels();
        if (first < 0 || first >= m_file->frames() || count <= 0 || channels <= 0)
            return {};
        // A run that continues the previous one needs no seek. Resampled runs from a lower rate
        // overlap by a frame or so and do seek.
        if (first != m_next && !m_file->seek(first))
            return {};
        std::vector<float> interleaved(size_t(count * channels));
        const qint64 got = m_file->read(interleaved.data(), count);
        m_next = first + got;
        std::vector<float> mono(static_cast<size_t>(got));
        for (size_t frame = 0; frame < mono.size(); ++frame) {
            float sum = 0.0f;
            for (int channel = 0; channel < channels; ++channel)
                sum += interleaved[frame * size_t(channels) + size_t(channel)];
            // Averaging instead of summing keeps the mix within the range of its channels.
            mono[frame] = sum / float(channels);
        }
        return mono;
    }

    std::unique_ptr<SoundFileReader> m_file;
    qint64 m_next = 0;
};

// Decodes forward through a file and keeps the undelivered rest of the last block in m_pending.
// The rule to preserve is that m_position is the timeline offset of m_pending's first frame, so
// whatever is erased from the front must be added to it. The file is opened on the first read, not
// on construction.
class MediaReader final : public SegmentReader
{
public:
    explicit MediaReader(QString path) : m_path(std::move(path)) {}

    void read(qint64 offset, float *out, qint64 count) override
    {
        std::fill(out, out + count, 0.0f);
        // Going back needs a fresh decoder. Going forward up to one second past the buffer is done
        // by decoding and discarding: with m_position 96000 and 1000 frames pending, offset 145000
        // still decodes on, while 145001 reopens.
        if (!m_reader || offset < m_position || offset > m_position + qint64(m_pending.size()) + kRate)
            restartAt(offset);
        qint64 written = 0;
        while (written < count && m_reader) {
            if (m_pending.empty() && !refill())
                break;
            // Drop what lies before the wanted frame (after a seek the decoder starts on a tick boundary).
            const qint64 skip = std::min<qint64>(offset + written - m_position, qint64(m_pending.size()));
            if (skip > 0) {
                m_pending.erase(m_pending.begin(), m_pending.begin() + skip);
                m_position += skip;
                // The skip may have used up the whole block, so the loop must check for a refill
                // again before copying.
                continue;
            }
            const qint64 take = std::min<qint64>(count - written, qint64(m_pending.size()));
            std::copy_n(m_pending.begin(), take, out + written);
            m_pending.erase(m_pending.begin(), m_pending.begin() + take);
            m_position += take;
            written += take;
        }
    }

private:
    void restartAt(qint64 offset)
    {
        m_pending.clear();
        m_reader.reset();
        auto opened = MediaAudioReader::open(m_path);
        // On this or the next failure m_reader stays null: the current read gives silence, and the
        // next one tries to open the file again.
        if (!opened || !(*opened)->setOutput(kRate, 1))
            return;
        // Rounded down so that decoding starts at or before the wanted frame. If a tick is 80
        // frames, offset 1000 gives tick 12 and position 960, and read() drops the first 40
        // frames.
        const qint64 tick = offset / kFramesPerTick;
        // Practically endless: the reader stops at the end of the stream.
        constexpr qint64 kUntilTheEnd = qint64(MediaTimeRange::kTimescale) * 3600 * 24 * 365;
        if (!(*opened)->limitTo(MediaTimeRange{tick, kUntilTheEnd}))
            return;
        m_reader = std::move(*opened);
        m_position = tick * kFramesPerTick;
    }

    bool refill()
    {
        auto block = m_reader->read();
        // A decoding error and the end of the stream are handled alike: the remainder of the
        // request stays silent.
        if (!block || block->empty()) {
            m_reader.reset();
            return false;
        }
        // Called with m_pending used up, so m_position already points at the start of the new
        // block.
        m_pending = std::move(*block);
        return true;
    }

    QString m_path;
    std::unique_ptr<MediaAudioReader> m_reader;
    std::vector<float> m_pending; // decoded frames starting at m_position
    qint64 m_position = 0;
};

} // namespace segment_reader_detail

SegmentProbe probeSegment(const QString &path)
{
    using Outcome = SegmentProbe::Outcome;
    if (const auto sound = segment_reader_detail::openSoundFile(path)) {
        if (sound->channels() <= 0 || sound->sampleRate() <= 0)
            return {Outcome::noAudio, TimelineSegment::Reader::soundFile, 0};
        // Converts the length to the timeline's rate: 441000 frames at 44.1 kHz become 480000.
        const qint64 frames = std::llround(double(sound->frames()) * segment_reader_detail::kRate / sound->sampleRate());
        return {Outcome::audio, TimelineSegment::Reader::soundFile, frames};
    }
    auto media = MediaAudioReader::open(path);
    if (!media) {
        // The distinction matters to composeTimeline(): a file without an audio track is skipped,
        // while an unreadable one fails the whole timeline.
        const bool silent = media.error().error
            && media.error().error->kind() == TranscriptionError::Kind::noAudioTrack;
        return {silent ? Outcome::noAudio : Outcome::unreadable, TimelineSegment::Reader::media, 0};
    }
    const std::optional<double> seconds = mediaDurationSeconds(path);
    // Without a known length the pieces after this one could not be placed.
    if (!seconds || !std::isfinite(*seconds))
        return {Outcome::unreadable, TimelineSegment::Reader::media, 0};
    return {Outcome::audio, TimelineSegment::Reader::media, timelineFrame(std::max(*seconds, 0.0))};
}

std::unique_ptr<SegmentReader> SegmentReader::open(const TimelineSegment &segment)
{
    if (segment.reader == TimelineSegment::Reader::media)
        return std::make_unique<segment_reader_detail::MediaReader>(segment.path);
    auto sound = segment_reader_detail::openSoundFile(segment.path);
    if (!sound || sound->channels() <= 0)
        return nullptr;
    return std::make_unique<segment_reader_detail::SoundFilePlayer>(std::move(sound));
}

} // namespace pelko

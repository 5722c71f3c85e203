#include "audio/playback/segment_reader.h"

#include "library/media_duration.h"
#include "transcription/media_audio_reader.h"

#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace pelko {
namespace segment_reader_detail {

constexpr int kRate = ComposedTimeline::kSampleRate;
// Timeline frames per tick of a MediaTimeRange.
constexpr qint64 kFramesPerTick = kRate / MediaTimeRange::kTimescale;

struct SoundFile {
    SNDFILE *file = nullptr;
    SF_INFO info{};

    explicit SoundFile(const QString &path) { file = sf_open(path.toLocal8Bit().constData(), SFM_READ, &info); }
    ~SoundFile()
    {
        if (file)
            sf_close(file);
    }
    SoundFile(const SoundFile &) = delete;
    SoundFile &operator=(const SoundFile &) = delete;
};

class SoundFileReader final : public SegmentReader
{
public:
    explicit SoundFileReader(std::unique_ptr<SoundFile> file) : m_file(std::move(file)) {}

    void read(qint64 offset, float *out, qint64 count) override
    {
        std::fill(out, out + count, 0.0f);
        const SF_INFO &info = m_file->info;
        if (info.samplerate == kRate) {
            const std::vector<float> mono = sourceFrames(offset, count);
            std::copy(mono.begin(), mono.end(), out);
            return;
        }
        // Linear interpolation between the source frames around each timeline frame; positions are computed from
        // the offset, so a read after a seek lands on the same samples as a straight run.
        const double step = double(info.samplerate) / kRate;
        const qint64 first = qint64(std::floor(double(offset) * step));
        const qint64 last = qint64(std::floor(double(offset + count - 1) * step)) + 1;
        const std::vector<float> mono = sourceFrames(first, last - first + 1);
        for (qint64 i = 0; i < count; ++i) {
            const double position = double(offset + i) * step - double(first);
            const auto index = size_t(position);
            const double fraction = position - double(index);
            const float a = index < mono.size() ? mono[index] : 0.0f;
            const float b = index + 1 < mono.size() ? mono[index + 1] : a;
            out[i] = float(a + (b - a) * fraction);
        }
    }

private:
    // Frames of the file from `first`, mixed to mono; shorter at the end of the file.
    std::vector<float> sourceFrames(qint64 first, qint64 count)
    {
        const SF_INFO &info = m_file->info;
        if (first < 0 || first >= info.frames || count <= 0 || info.channels <= 0)
            return {};
        if (first != m_next && sf_seek(m_file->file, first, SEEK_SET) < 0)
            return {};
        std::vector<float> interleaved(size_t(count * info.channels));
        const sf_count_t got = sf_readf_float(m_file->file, interleaved.data(), count);
        m_next = first + std::max<sf_count_t>(got, 0);
        std::vector<float> mono(size_t(std::max<sf_count_t>(got, 0)));
        for (size_t frame = 0; frame < mono.size(); ++frame) {
            float sum = 0.0f;
            for (int channel = 0; channel < info.channels; ++channel)
                sum += interleaved[frame * size_t(info.channels) + size_t(channel)];
            mono[frame] = sum / float(info.channels);
        }
        return mono;
    }

    std::unique_ptr<SoundFile> m_file;
    qint64 m_next = 0;
};

class MediaReader final : public SegmentReader
{
public:
    explicit MediaReader(QString path) : m_path(std::move(path)) {}

    void read(qint64 offset, float *out, qint64 count) override
    {
        std::fill(out, out + count, 0.0f);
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
        if (!opened || !(*opened)->setOutput(kRate, 1))
            return;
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
        if (!block || block->empty()) {
            m_reader.reset();
            return false;
        }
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
    auto sound = std::make_unique<segment_reader_detail::SoundFile>(path);
    if (sound->file) {
        const SF_INFO &info = sound->info;
        if (info.channels <= 0 || info.samplerate <= 0)
            return {Outcome::noAudio, TimelineSegment::Reader::soundFile, 0};
        const qint64 frames = std::llround(double(info.frames) * segment_reader_detail::kRate / info.samplerate);
        return {Outcome::audio, TimelineSegment::Reader::soundFile, frames};
    }
    auto media = MediaAudioReader::open(path);
    if (!media) {
        const bool silent = media.error().error
            && media.error().error->kind() == TranscriptionError::Kind::noAudioTrack;
        return {silent ? Outcome::noAudio : Outcome::unreadable, TimelineSegment::Reader::media, 0};
    }
    const std::optional<double> seconds = mediaDurationSeconds(path);
    if (!seconds || !std::isfinite(*seconds))
        return {Outcome::unreadable, TimelineSegment::Reader::media, 0};
    return {Outcome::audio, TimelineSegment::Reader::media, timelineFrame(std::max(*seconds, 0.0))};
}

std::unique_ptr<SegmentReader> SegmentReader::open(const TimelineSegment &segment)
{
    if (segment.reader == TimelineSegment::Reader::media)
        return std::make_unique<segment_reader_detail::MediaReader>(segment.path);
    auto sound = std::make_unique<segment_reader_detail::SoundFile>(segment.path);
    if (!sound->file || sound->info.channels <= 0)
        return nullptr;
    return std::make_unique<segment_reader_detail::SoundFileReader>(std::move(sound));
}

} // namespace pelko

#include "transcription/audio_extraction.h"

#include "core/bilingual_text.h"
#include "library/file_store.h"
#include "library/media_duration.h"
#include "transcription/worker_thread.h"

#include <QDir>
#include <QFile>
#include <QUuid>
#include <cmath>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
}

using namespace Qt::Literals::StringLiterals;

namespace pelko {

namespace audio_extraction_detail {

// AAC at 64 kbit/s a channel: speech stays clear, and ten minutes of mono stay under five megabytes.
constexpr int kBitRatePerChannel = 64000;

// The source's own rate when AAC can carry it, else 48 kHz.
int encoderSampleRate(const AVCodec *codec, int sourceRate)
{
    for (const int *rate = codec->supported_samplerates; rate && *rate; ++rate) {
        if (*rate == sourceRate)
            return sourceRate;
    }
    return 48000;
}

// One M4A file being written. Everything it holds is released on every way out; a file that was not finished
// is deleted.
class M4aWriter
{
public:
    explicit M4aWriter(QString path) : m_path(std::move(path)) {}
    ~M4aWriter()
    {
        if (m_format && m_format->pb)
            avio_closep(&m_format->pb);
        avformat_free_context(m_format);
        avcodec_free_context(&m_encoder);
        av_frame_free(&m_frame);
        av_packet_free(&m_packet);
        if (!m_finished)
            QFile::remove(m_path);
    }

    // Fails with the library's error code.
    int open(const AVCodec *codec, int sampleRate, int channels)
    {
        const QByteArray name = QFile::encodeName(m_path);
        if (const int made = avformat_alloc_output_context2(&m_format, nullptr, "ipod", name.constData()); made < 0)
            return made;
        m_encoder = avcodec_alloc_context3(codec);
        m_frame = av_frame_alloc();
        m_packet = av_packet_alloc();
        if (!m_encoder || !m_frame || !m_packet)
            return AVERROR(ENOMEM);
        m_encoder->sample_fmt = AV_SAMPLE_FMT_FLTP;
        m_encoder->sample_rate = sampleRate;
        av_channel_layout_default(&m_encoder->ch_layout, channels);
        m_encoder->bit_rate = kBitRatePerChannel * channels;
        m_encoder->time_base = AVRational{1, sampleRate};
        if (m_format->oformat->flags & AVFMT_GLOBALHEADER)
            m_encoder->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
        if (const int opened = avcodec_open2(m_encoder, codec, nullptr); opened < 0)
            return opened;
        m_stream = avformat_new_stream(m_format, nullptr);
        if (!m_stream)
            return AVERROR(ENOMEM);
        if (const int copied = avcodec_parameters_from_context(m_stream->codecpar, m_encoder); copied < 0)
            return copied;
        m_stream->time_base = m_encoder->time_base;
        const QByteArray url = "file:" + name;
        if (const int opened = avio_open(&m_format->pb, url.constData(), AVIO_FLAG_WRITE); opened < 0)
            return opened;
        return avformat_write_header(m_format, nullptr);
    }

    int channels() const { return m_encoder->ch_layout.nb_channels; }
    int frameSize() const { return m_encoder->frame_size > 0 ? m_encoder->frame_size : 1024; }

    // Encodes `count` interleaved frames of `samples`.
    int write(const float *samples, int count)
    {
        av_frame_unref(m_frame);
        m_frame->nb_samples = count;
        m_frame->format = m_encoder->sample_fmt;
        m_frame->sample_rate = m_encoder->sample_rate;
        if (const int copied = av_channel_layout_copy(&m_frame->ch_layout, &m_encoder->ch_layout); copied < 0)
            return copied;
        if (const int allocated = av_frame_get_buffer(m_frame, 0); allocated < 0)
            return allocated;
        const int n = channels();
        for (int c = 0; c < n; ++c) {
            auto *plane = reinterpret_cast<float *>(m_frame->extended_data[c]);
            for (int i = 0; i < count; ++i)
                plane[i] = samples[size_t(i) * size_t(n) + size_t(c)];
        }
        m_frame->pts = m_written;
        m_written += count;
        return send(m_frame);
    }

    int finish()
    {
        if (const int flushed = send(nullptr); flushed < 0)
            return flushed;
        if (const int written = av_write_trailer(m_format); written < 0)
            return written;
        if (const int closed = avio_closep(&m_format->pb); closed < 0)
            return closed;
        m_finished = true;
        return 0;
    }

private:
    int send(const AVFrame *frame)
    {
        if (const int sent = avcodec_send_frame(m_encoder, frame); sent < 0)
            return sent;
        while (true) {
            const int received = avcodec_receive_packet(m_encoder, m_packet);
            if (received == AVERROR(EAGAIN) || received == AVERROR_EOF)
                return 0;
            if (received < 0)
                return received;
            av_packet_rescale_ts(m_packet, m_encoder->time_base, m_stream->time_base);
            m_packet->stream_index = m_stream->index;
            if (const int written = av_interleaved_write_frame(m_format, m_packet); written < 0)
                return written;
        }
    }

    QString m_path;
    AVFormatContext *m_format = nullptr;
    AVCodecContext *m_encoder = nullptr;
    AVStream *m_stream = nullptr;
    AVFrame *m_frame = nullptr;
    AVPacket *m_packet = nullptr;
    int64_t m_written = 0;
    bool m_finished = false;
};

struct ExportWork {
    QString source;
    std::optional<MediaTimeRange> range;
    std::expected<QString, TranscriptionFailure> operator()() const { return AudioExtraction::exportAudioNow(source, range); }
};

struct DurationWork {
    QString path;
    std::expected<double, TranscriptionFailure> operator()() const { return AudioExtraction::assetDurationNow(path); }
};

TranscriptionFailure exportFailed(int code)
{
    return TranscriptionFailure::of(TranscriptionError::exportFailed(MediaAudioReader::errorText(code)));
}

} // namespace audio_extraction_detail

std::expected<QString, TranscriptionFailure> AudioExtraction::exportAudioNow(const QString &source,
                                                                            const std::optional<MediaTimeRange> &range)
{
    namespace detail = audio_extraction_detail;
    auto reader = MediaAudioReader::open(source);
    if (!reader)
        return std::unexpected(reader.error());
    const AVCodec *codec = avcodec_find_encoder_by_name("aac");
    if (!codec)
        return std::unexpected(
            TranscriptionFailure::of(TranscriptionError::exportFailed(appLocalized(u"无法创建导出任务"_s))));
    const int channels = std::clamp((*reader)->sourceChannels(), 1, 2);
    const int rate = detail::encoderSampleRate(codec, (*reader)->sourceSampleRate());
    if (!(*reader)->setOutput(rate, channels))
        return std::unexpected(detail::exportFailed(AVERROR(EINVAL)));
    if (range)
        (*reader)->limitTo(*range);

    const QString path = QDir(FileStore::tempFolder())
                             .filePath(QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper() + u".m4a"_s);
    detail::M4aWriter writer(path);
    if (const int opened = writer.open(codec, rate, channels); opened < 0)
        return std::unexpected(detail::exportFailed(opened));
    // The encoder takes whole frames of its own size; what is left over waits for the next block.
    std::vector<float> pending;
    const size_t frameSamples = size_t(writer.frameSize()) * size_t(channels);
    while (true) {
        auto block = (*reader)->read();
        if (!block)
            return std::unexpected(block.error());
        const bool end = block->empty();
        pending.insert(pending.end(), block->begin(), block->end());
        size_t used = 0;
        while (pending.size() - used >= frameSamples || (end && pending.size() > used)) {
            const size_t take = std::min(frameSamples, pending.size() - used);
            if (const int written = writer.write(pending.data() + used, int(take / size_t(channels))); written < 0)
                return std::unexpected(detail::exportFailed(written));
            used += take;
        }
        pending.erase(pending.begin(), pending.begin() + qsizetype(used));
        if (end)
            break;
    }
    if (const int finished = writer.finish(); finished < 0)
        return std::unexpected(detail::exportFailed(finished));
    return path;
}

QCoro::Task<AudioExtraction::ExportResult> AudioExtraction::exportAudio(QString source,
                                                                       std::optional<MediaTimeRange> range)
{
    // No temporary of a class type inside a co_await expression: GCC 12 destroys such temporaries twice.
    audio_extraction_detail::ExportWork work{source, range};
    std::expected<QString, TranscriptionFailure> exported = co_await runOnWorkerThread(std::move(work));
    co_return ExportResult{std::move(exported)};
}

std::expected<double, TranscriptionFailure> AudioExtraction::assetDurationNow(const QString &path)
{
    const std::optional<double> seconds = mediaDurationSeconds(path);
    if (!seconds)
        return std::unexpected(TranscriptionFailure::platform(
            appLocalized(CatalogueKey(u"无法读取这个媒体文件：%@"_s, {QDir::toNativeSeparators(path)}))));
    return std::isfinite(*seconds) ? *seconds : 0.0;
}

QCoro::Task<std::expected<double, TranscriptionFailure>> AudioExtraction::assetDuration(QString path)
{
    audio_extraction_detail::DurationWork work{path};
    std::expected<double, TranscriptionFailure> duration = co_await runOnWorkerThread(std::move(work));
    co_return duration;
}

void AudioExtraction::removeTemporaryFile(const QString &path)
{
    QFile::remove(path);
}

MediaTimeRange MediaTimeRange::fromSeconds(double start, double duration)
{
    return {std::llround(start * kTimescale), std::llround(duration * kTimescale)};
}

} // namespace pelko

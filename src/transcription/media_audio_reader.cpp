#include "transcription/media_audio_reader.h"

#include "core/bilingual_text.h"

#include <QFile>
#include <QFileInfo>
#include <cmath>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/error.h>
#include <libswresample/swresample.h>
}

using namespace Qt::Literals::StringLiterals;

namespace pelko {

namespace media_audio_reader_detail {

TranscriptionFailure unreadable(int code)
{
    return TranscriptionFailure::platform(
        appLocalized(CatalogueKey(u"无法读取这个媒体文件：%@"_s, {MediaAudioReader::errorText(code)})));
}

// Some containers leave the layout unnamed; the default layout of the same channel count stands in.
AVChannelLayout usableLayout(const AVChannelLayout &layout)
{
    AVChannelLayout copy{};
    if (layout.order == AV_CHANNEL_ORDER_UNSPEC || av_channel_layout_copy(&copy, &layout) < 0)
        av_channel_layout_default(&copy, std::max(layout.nb_channels, 1));
    return copy;
}

} // namespace media_audio_reader_detail

struct MediaAudioReader::Private {
    AVFormatContext *format = nullptr;
    AVCodecContext *decoder = nullptr;
    SwrContext *resampler = nullptr;
    AVPacket *packet = av_packet_alloc();
    AVFrame *frame = av_frame_alloc();
    int stream = -1;
    int outputRate = 0;
    int outputChannels = 0;
    std::optional<double> rangeStart;
    std::optional<double> rangeEnd;
    // Where the next decoded sample lies, for frames that carry no time of their own.
    double position = 0;
    bool inputEnded = false;
    bool pastRange = false;
    bool finished = false;

    ~Private()
    {
        swr_free(&resampler);
        avcodec_free_context(&decoder);
        avformat_close_input(&format);
        av_packet_free(&packet);
        av_frame_free(&frame);
    }

    double startOffset() const
    {
        const AVStream *s = format->streams[stream];
        return s->start_time == AV_NOPTS_VALUE ? 0.0 : double(s->start_time) * av_q2d(s->time_base);
    }

    std::vector<float> convert(const uint8_t **input, int count)
    {
        const int capacity = swr_get_out_samples(resampler, count);
        if (capacity <= 0)
            return {};
        std::vector<float> out(size_t(capacity) * size_t(outputChannels));
        auto *target = reinterpret_cast<uint8_t *>(out.data());
        const int made = swr_convert(resampler, &target, capacity, input, count);
        out.resize(size_t(std::max(made, 0)) * size_t(outputChannels));
        return out;
    }

    // The part of the decoded frame inside the range, converted; ends reading once the frame passes the range.
    std::vector<float> takeFrame()
    {
        const int rate = frame->sample_rate > 0 ? frame->sample_rate : decoder->sample_rate;
        const int count = frame->nb_samples;
        const double at = frame->best_effort_timestamp != AV_NOPTS_VALUE
            ? double(frame->best_effort_timestamp) * av_q2d(format->streams[stream]->time_base) - startOffset()
            : position;
        position = at + double(count) / rate;
        int from = 0;
        int to = count;
        if (rangeStart)
            from = int(std::clamp<double>(std::llround((*rangeStart - at) * rate), 0, count));
        if (rangeEnd) {
            to = int(std::clamp<double>(std::llround((*rangeEnd - at) * rate), 0, count));
            if (to < count)
                pastRange = true;
        }
        if (to <= from)
            return {};
        const bool planar = av_sample_fmt_is_planar(AVSampleFormat(frame->format));
        const int channels = frame->ch_layout.nb_channels;
        const int step = av_get_bytes_per_sample(AVSampleFormat(frame->format)) * (planar ? 1 : channels);
        std::vector<const uint8_t *> input(size_t(planar ? channels : 1));
        for (size_t i = 0; i < input.size(); ++i)
            input[i] = frame->extended_data[i] + size_t(from) * size_t(step);
        return convert(input.data(), to - from);
    }
};

MediaAudioReader::MediaAudioReader(std::unique_ptr<Private> d) : d(std::move(d)) {}

MediaAudioReader::~MediaAudioReader() = default;

std::expected<std::unique_ptr<MediaAudioReader>, TranscriptionFailure> MediaAudioReader::open(const QString &path)
{
    namespace detail = media_audio_reader_detail;
    auto d = std::make_unique<Private>();
    // An explicit "file:" URL: a name that looks like "concat:" or "http:" is still a file, and nothing inside
    // the file may send the demuxer to the network.
    const QByteArray url = "file:" + QFile::encodeName(QFileInfo(path).absoluteFilePath());
    AVDictionary *options = nullptr;
    av_dict_set(&options, "protocol_whitelist", "file", 0);
    const int opened = avformat_open_input(&d->format, url.constData(), nullptr, &options);
    av_dict_free(&options);
    if (opened < 0)
        return std::unexpected(detail::unreadable(opened));
    if (const int found = avformat_find_stream_info(d->format, nullptr); found < 0)
        return std::unexpected(detail::unreadable(found));
    for (unsigned i = 0; i < d->format->nb_streams; ++i) {
        const bool audio = d->format->streams[i]->codecpar->codec_type == AVMEDIA_TYPE_AUDIO;
        if (audio && d->stream < 0)
            d->stream = int(i);
        else
            d->format->streams[i]->discard = AVDISCARD_ALL;
    }
    if (d->stream < 0)
        return std::unexpected(TranscriptionFailure::of(TranscriptionError::noAudioTrack()));
    const AVStream *stream = d->format->streams[d->stream];
    const AVCodec *codec = avcodec_find_decoder(stream->codecpar->codec_id);
    if (!codec)
        return std::unexpected(detail::unreadable(AVERROR_DECODER_NOT_FOUND));
    d->decoder = avcodec_alloc_context3(codec);
    if (!d->decoder)
        return std::unexpected(detail::unreadable(AVERROR(ENOMEM)));
    if (const int copied = avcodec_parameters_to_context(d->decoder, stream->codecpar); copied < 0)
        return std::unexpected(detail::unreadable(copied));
    d->decoder->pkt_timebase = stream->time_base;
    if (const int started = avcodec_open2(d->decoder, codec, nullptr); started < 0)
        return std::unexpected(detail::unreadable(started));
    return std::unique_ptr<MediaAudioReader>(new MediaAudioReader(std::move(d)));
}

int MediaAudioReader::sourceSampleRate() const
{
    return d->decoder->sample_rate;
}

int MediaAudioReader::sourceChannels() const
{
    return d->decoder->ch_layout.nb_channels;
}

bool MediaAudioReader::setOutput(int sampleRate, int channels)
{
    AVChannelLayout input = media_audio_reader_detail::usableLayout(d->decoder->ch_layout);
    AVChannelLayout output{};
    av_channel_layout_default(&output, channels);
    const int made = swr_alloc_set_opts2(&d->resampler, &output, AV_SAMPLE_FMT_FLT, sampleRate, &input,
                                         d->decoder->sample_fmt, d->decoder->sample_rate, 0, nullptr);
    av_channel_layout_uninit(&input);
    av_channel_layout_uninit(&output);
    if (made < 0 || swr_init(d->resampler) < 0)
        return false;
    d->outputRate = sampleRate;
    d->outputChannels = channels;
    return true;
}

bool MediaAudioReader::limitTo(const MediaTimeRange &range)
{
    d->rangeStart = range.startSeconds();
    d->rangeEnd = range.startSeconds() + range.durationSeconds();
    const AVStream *stream = d->format->streams[d->stream];
    const double offset = d->startOffset();
    const auto target = int64_t(std::floor((range.startSeconds() + offset) / av_q2d(stream->time_base)));
    // A source that cannot seek is read from its start; the samples before the range are dropped.
    if (range.start > 0 && av_seek_frame(d->format, d->stream, target, AVSEEK_FLAG_BACKWARD) >= 0) {
        avcodec_flush_buffers(d->decoder);
        d->position = range.startSeconds();
    }
    return true;
}

std::expected<std::vector<float>, TranscriptionFailure> MediaAudioReader::read()
{
    while (!d->finished) {
        const int received = avcodec_receive_frame(d->decoder, d->frame);
        if (received == 0) {
            std::vector<float> samples = d->pastRange ? std::vector<float>{} : d->takeFrame();
            av_frame_unref(d->frame);
            if (d->pastRange && !d->inputEnded) {
                d->inputEnded = true;
                avcodec_send_packet(d->decoder, nullptr);
            }
            if (!samples.empty())
                return samples;
            continue;
        }
        if (received == AVERROR(EAGAIN)) {
            if (d->inputEnded) {
                avcodec_send_packet(d->decoder, nullptr);
                continue;
            }
            const int readResult = av_read_frame(d->format, d->packet);
            if (readResult == AVERROR_EOF) {
                d->inputEnded = true;
                avcodec_send_packet(d->decoder, nullptr);
                continue;
            }
            if (readResult < 0)
                return std::unexpected(media_audio_reader_detail::unreadable(readResult));
            if (d->packet->stream_index == d->stream) {
                const int sent = avcodec_send_packet(d->decoder, d->packet);
                // One damaged packet costs its few milliseconds of sound, not the whole file.
                if (sent < 0 && sent != AVERROR_INVALIDDATA && sent != AVERROR(EAGAIN)) {
                    av_packet_unref(d->packet);
                    return std::unexpected(media_audio_reader_detail::unreadable(sent));
                }
            }
            av_packet_unref(d->packet);
            continue;
        }
        if (received == AVERROR_INVALIDDATA)
            continue;
        if (received != AVERROR_EOF)
            return std::unexpected(media_audio_reader_detail::unreadable(received));
        // The decoder is drained: what the resampler still holds is the last block.
        d->finished = true;
        return d->convert(nullptr, 0);
    }
    return std::vector<float>{};
}

QString MediaAudioReader::errorText(int code)
{
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, text, sizeof text);
    return QString::fromUtf8(text);
}

} // namespace pelko

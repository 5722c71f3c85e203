// The media module: everything that calls FFmpeg. Built as a module of its own (see core/module_loader.h), so only
// a process that reads or writes media maps FFmpeg and the codec libraries it brings along.
#include "library/media_module.h"

#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdarg>
#include <cstring>
#include <mutex>
#include <time.h>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/dict.h>
#include <libavutil/error.h>
#include <libavutil/log.h>
#include <libavutil/samplefmt.h>
#include <libswresample/swresample.h>
}

Q_LOGGING_CATEGORY(lcMedia, "pelko.media")

namespace pelko::media_module_detail {

// FFmpeg's own messages. Left to itself it writes everything from "info" down to stderr, and a damaged file can make
// it say the same line for every few bytes (one of 4 MB wrote 64 MB). Warnings and worse go to the program's log,
// at most kBurst in each kWindow; the rest are counted and the count is logged when the next stretch begins.
class FfmpegLog
{
public:
    static constexpr int kBurst = 20;
    static constexpr std::chrono::seconds kWindow{10};

    static void install()
    {
        av_log_set_level(AV_LOG_WARNING);
        av_log_set_callback(&FfmpegLog::write);
    }

    // How many errors FFmpeg has reported on the calling thread so far, shown or not. A demuxer reports each piece
    // of the file it finds damaged and passes over (an Ogg page failing its checksum) on the thread that asked for
    // the read.
    static long long errorsOnThisThread() { return t_errors; }

private:
    static FfmpegLog &shared()
    {
        static FfmpegLog log;
        return log;
    }

    // Any thread of FFmpeg's may call it.
    static void write(void *context, int level, const char *format, va_list arguments)
    {
        if (level <= AV_LOG_ERROR)
            ++t_errors;
        if (level > AV_LOG_WARNING)
            return;
        FfmpegLog &log = shared();
        const std::lock_guard lock(log.m_mutex);
        const auto now = std::chrono::steady_clock::now();
        if (now - log.m_windowStart >= kWindow) {
            if (log.m_leftOut > 0)
                qCWarning(lcMedia, "FFmpeg: %lld more messages left out", log.m_leftOut);
            log.m_windowStart = now;
            log.m_shown = 0;
            log.m_leftOut = 0;
        }
        if (log.m_shown >= kBurst) {
            // Only counted, so not formatted: a flood of them costs the demuxer's own work, not printf's. Whether
            // the next line begins a message of its own (and so takes the "[context @ address]" prefix) follows
            // the end of this one's format.
            ++log.m_leftOut;
            const size_t length = std::strlen(format);
            log.m_printPrefix = length > 0 && format[length - 1] == '\n';
            return;
        }
        ++log.m_shown;
        char line[1024];
        va_list copy;
        va_copy(copy, arguments);
        av_log_format_line2(context, level, format, copy, line, sizeof line, &log.m_printPrefix);
        va_end(copy);
        QByteArray text(line);
        while (text.endsWith('\n'))
            text.chop(1);
        if (!text.isEmpty())
            qCWarning(lcMedia, "FFmpeg: %s", text.constData());
    }

    static inline thread_local long long t_errors = 0;

    std::mutex m_mutex;
    std::chrono::steady_clock::time_point m_windowStart;
    int m_shown = 0;
    long long m_leftOut = 0;
    int m_printPrefix = 1;
};

// An explicit "file:" URL of the absolute path: a name that looks like "concat:" or "http:" is still a file.
QByteArray fileUrl(const QString &path)
{
    return "file:" + QFile::encodeName(QFileInfo(path).absoluteFilePath());
}

// How much work one call into a demuxer may take. A damaged file can keep one searching for a long time, and neither
// the probe size nor the analysis duration bounds the reading of a header: an Ogg file of 1.3 MB made of page
// headers whose checksums all fail kept the header read resynchronising for 3 s (10 s in a sanitizer build, longer
// for a larger file), checking 300,000 pages of 9 kB each. Each page it passes over is reported as an error, so a
// call ends after a number of errors no real file comes near: a sound file, even one with a damaged stretch, has
// none or a few in the reading of one header or packet. FFmpeg asks the interrupt callback between its reads and
// packets (for that Ogg file, after each 2,000 pages or so), so the count is looked at there and a call ends within
// a few hundredths of a second of passing it, the same on any machine. A demuxer that spins without reporting
// anything is still ended by the processor time of the calling thread, far above anything an open takes (a two-hour
// M4A: 30 ms), so a slow disk or a busy machine never cuts a sound file short.
class WorkLimit
{
public:
    static constexpr long long kErrorsPerCall = 1000;
    static constexpr std::chrono::seconds kPerCall{15};

    // Before each call that reads the file: open, stream analysis, packet, seek.
    void begin()
    {
        m_end = threadTime() + kPerCall;
        m_errorsBefore = FfmpegLog::errorsOnThisThread();
        m_reached = false;
    }
    AVIOInterruptCB callback() { return {&WorkLimit::interrupted, this}; }
    // A call the limit ended fails as damaged input, not as the exit FFmpeg reports.
    int result(int code) const { return m_reached && code < 0 ? AVERROR_INVALIDDATA : code; }

private:
    static std::chrono::nanoseconds threadTime()
    {
        timespec now{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
        return std::chrono::seconds(now.tv_sec) + std::chrono::nanoseconds(now.tv_nsec);
    }
    static int interrupted(void *opaque)
    {
        auto *limit = static_cast<WorkLimit *>(opaque);
        if (!limit->m_reached
            && (FfmpegLog::errorsOnThisThread() - limit->m_errorsBefore >= kErrorsPerCall
                || threadTime() >= limit->m_end))
            limit->m_reached = true;
        return limit->m_reached ? 1 : 0;
    }

    std::chrono::nanoseconds m_end = std::chrono::nanoseconds::max();
    long long m_errorsBefore = 0;
    bool m_reached = false;
};

// Opens `path` for reading and analyses its streams, each under `limit`; nothing inside the file (a playlist) may
// send the demuxer to the network or to other protocols.
int openInput(AVFormatContext **format, const QString &path, WorkLimit &limit)
{
    *format = avformat_alloc_context();
    if (!*format)
        return AVERROR(ENOMEM);
    (*format)->interrupt_callback = limit.callback();
    const QByteArray url = fileUrl(path);
    AVDictionary *options = nullptr;
    av_dict_set(&options, "protocol_whitelist", "file", 0);
    limit.begin();
    // On failure the context is freed and the pointer cleared.
    const int opened = limit.result(avformat_open_input(format, url.constData(), nullptr, &options));
    av_dict_free(&options);
    if (opened < 0)
        return opened;
    limit.begin();
    return limit.result(avformat_find_stream_info(*format, nullptr));
}

// Some containers leave the layout unnamed; the default layout of the same channel count stands in.
AVChannelLayout usableLayout(const AVChannelLayout &layout)
{
    AVChannelLayout copy{};
    if (layout.order == AV_CHANNEL_ORDER_UNSPEC || av_channel_layout_copy(&copy, &layout) < 0)
        av_channel_layout_default(&copy, std::max(layout.nb_channels, 1));
    return copy;
}

class Decoder final : public MediaDecoder
{
public:
    // Above the highest rate studio formats use (768 kHz), so every real file reads.
    static constexpr int kMaxSampleRate = 1'536'000;

    ~Decoder() override
    {
        swr_free(&resampler);
        av_channel_layout_uninit(&inputLayout);
        avcodec_free_context(&decoder);
        avformat_close_input(&format);
        av_packet_free(&packet);
        av_frame_free(&frame);
    }

    int open(const QString &path)
    {
        if (const int opened = openInput(&format, path, limit); opened < 0)
            return opened;
        for (unsigned i = 0; i < format->nb_streams; ++i) {
            const bool audio = format->streams[i]->codecpar->codec_type == AVMEDIA_TYPE_AUDIO;
            if (audio && stream < 0)
                stream = int(i);
            else
                format->streams[i]->discard = AVDISCARD_ALL;
        }
        if (stream < 0)
            return 0;
        const AVStream *s = format->streams[stream];
        const AVCodec *codec = avcodec_find_decoder(s->codecpar->codec_id);
        if (!codec)
            return AVERROR_DECODER_NOT_FOUND;
        decoder = avcodec_alloc_context3(codec);
        if (!decoder)
            return AVERROR(ENOMEM);
        if (const int copied = avcodec_parameters_to_context(decoder, s->codecpar); copied < 0)
            return copied;
        decoder->pkt_timebase = s->time_base;
        if (const int started = avcodec_open2(decoder, codec, nullptr); started < 0)
            return started;
        // A rate no recording has is a damaged header: converting from it would build a filter of a billion taps
        // (a WAV file claiming 973 MHz kept the resampler busy for minutes).
        if (decoder->sample_rate > kMaxSampleRate)
            return AVERROR_INVALIDDATA;
        return 1;
    }

    int sourceSampleRate() const override { return decoder->sample_rate; }
    int sourceChannels() const override { return decoder->ch_layout.nb_channels; }

    bool setOutput(int sampleRate, int channels) override
    {
        outputRate = sampleRate;
        outputChannels = channels;
        return convertFrom(decoder->ch_layout, decoder->sample_fmt, decoder->sample_rate) >= 0;
    }

    void limitTo(double startSeconds, double endSeconds) override
    {
        rangeStart = startSeconds;
        rangeEnd = endSeconds;
        const AVStream *s = format->streams[stream];
        const auto target = int64_t(std::floor((startSeconds + startOffset()) / av_q2d(s->time_base)));
        // A source that cannot seek is read from its start; the samples before the range are dropped.
        limit.begin();
        if (startSeconds > 0 && av_seek_frame(format, stream, target, AVSEEK_FLAG_BACKWARD) >= 0) {
            avcodec_flush_buffers(decoder);
            position = startSeconds;
        }
    }

    std::expected<std::vector<float>, int> read() override
    {
        while (!finished) {
            const int received = avcodec_receive_frame(decoder, frame);
            if (received == 0) {
                std::expected<std::vector<float>, int> taken = pastRange ? std::vector<float>{} : takeFrame();
                av_frame_unref(frame);
                if (!taken)
                    return std::unexpected(taken.error());
                std::vector<float> samples = std::move(*taken);
                if (pastRange && !inputEnded) {
                    inputEnded = true;
                    avcodec_send_packet(decoder, nullptr);
                }
                if (!samples.empty())
                    return samples;
                continue;
            }
            if (received == AVERROR(EAGAIN)) {
                if (inputEnded) {
                    avcodec_send_packet(decoder, nullptr);
                    continue;
                }
                limit.begin();
                const int readResult = limit.result(av_read_frame(format, packet));
                if (readResult == AVERROR_EOF) {
                    inputEnded = true;
                    avcodec_send_packet(decoder, nullptr);
                    continue;
                }
                if (readResult < 0)
                    return std::unexpected(readResult);
                if (packet->stream_index == stream) {
                    const int sent = avcodec_send_packet(decoder, packet);
                    // One damaged packet costs its few milliseconds of sound, not the whole file.
                    if (sent < 0 && sent != AVERROR_INVALIDDATA && sent != AVERROR(EAGAIN)) {
                        av_packet_unref(packet);
                        return std::unexpected(sent);
                    }
                }
                av_packet_unref(packet);
                continue;
            }
            if (received == AVERROR_INVALIDDATA)
                continue;
            if (received != AVERROR_EOF)
                return std::unexpected(received);
            // The decoder is drained: what the resampler still holds is the last block.
            finished = true;
            return convert(nullptr, 0);
        }
        return std::vector<float>{};
    }

private:
    double startOffset() const
    {
        const AVStream *s = format->streams[stream];
        return s->start_time == AV_NOPTS_VALUE ? 0.0 : double(s->start_time) * av_q2d(s->time_base);
    }

    // (Re)builds the resampler for input of this layout, format and rate, to the output setOutput() chose.
    int convertFrom(const AVChannelLayout &layout, int sampleFormat, int sampleRate)
    {
        AVChannelLayout input = usableLayout(layout);
        AVChannelLayout output{};
        av_channel_layout_default(&output, outputChannels);
        int made = swr_alloc_set_opts2(&resampler, &output, AV_SAMPLE_FMT_FLT, outputRate, &input,
                                       AVSampleFormat(sampleFormat), sampleRate, 0, nullptr);
        av_channel_layout_uninit(&input);
        av_channel_layout_uninit(&output);
        if (made >= 0)
            made = swr_init(resampler);
        // Kept as the decoder named it, to compare the next frames with.
        av_channel_layout_uninit(&inputLayout);
        if (made >= 0)
            made = av_channel_layout_copy(&inputLayout, &layout);
        inputFormat = sampleFormat;
        inputRate = sampleRate;
        return made;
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
    std::expected<std::vector<float>, int> takeFrame()
    {
        const int rate = frame->sample_rate > 0 ? frame->sample_rate : decoder->sample_rate;
        const int count = frame->nb_samples;
        // A frame without channels, or at a rate no recording has, is damaged: it costs its few milliseconds.
        if (frame->ch_layout.nb_channels < 1 || rate < 1 || rate > kMaxSampleRate)
            return std::vector<float>{};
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
            return std::vector<float>{};
        // Parts joined into one file (a stereo recording followed by a mono one) change the channels, the rate or
        // the sample format in the middle of the stream: the resampler is made again for the frames that follow,
        // after handing on what the old one still held.
        std::vector<float> held;
        if (av_channel_layout_compare(&frame->ch_layout, &inputLayout) != 0 || frame->format != inputFormat
            || rate != inputRate) {
            held = convert(nullptr, 0);
            if (const int made = convertFrom(frame->ch_layout, frame->format, rate); made < 0)
                return std::unexpected(made);
        }
        const bool planar = av_sample_fmt_is_planar(AVSampleFormat(frame->format));
        const int channels = frame->ch_layout.nb_channels;
        const int step = av_get_bytes_per_sample(AVSampleFormat(frame->format)) * (planar ? 1 : channels);
        std::vector<const uint8_t *> input(size_t(planar ? channels : 1));
        for (size_t i = 0; i < input.size(); ++i)
            input[i] = frame->extended_data[i] + size_t(from) * size_t(step);
        std::vector<float> converted = convert(input.data(), to - from);
        if (held.empty())
            return converted;
        held.insert(held.end(), converted.begin(), converted.end());
        return held;
    }

    // Outlives the format context that calls it.
    WorkLimit limit;
    AVFormatContext *format = nullptr;
    AVCodecContext *decoder = nullptr;
    SwrContext *resampler = nullptr;
    AVPacket *packet = av_packet_alloc();
    AVFrame *frame = av_frame_alloc();
    int stream = -1;
    int outputRate = 0;
    int outputChannels = 0;
    // What the resampler takes.
    AVChannelLayout inputLayout{};
    int inputFormat = AV_SAMPLE_FMT_NONE;
    int inputRate = 0;
    std::optional<double> rangeStart;
    std::optional<double> rangeEnd;
    // Where the next decoded sample lies, for frames that carry no time of their own.
    double position = 0;
    bool inputEnded = false;
    bool pastRange = false;
    bool finished = false;
};

// AAC at 64 kbit/s a channel: speech stays clear, and ten minutes of mono stay under five megabytes.
constexpr int kBitRatePerChannel = 64000;

// One M4A file being written. Everything it holds is released on every way out; a file that was not finished is
// deleted.
class M4aWriter final : public MediaEncoder
{
public:
    explicit M4aWriter(QString path) : m_path(std::move(path)) {}
    ~M4aWriter() override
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
        // The native AAC encoder's default search for the best quantisation spends about five seconds of a core
        // on each minute of audio; its fast coder makes the same stream of speech several times quicker.
        AVDictionary *options = nullptr;
        av_dict_set(&options, "aac_coder", "fast", 0);
        const int opened = avcodec_open2(m_encoder, codec, &options);
        av_dict_free(&options);
        if (opened < 0)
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

    int frameSize() const override { return m_encoder->frame_size > 0 ? m_encoder->frame_size : 1024; }

    int write(const float *samples, int count) override
    {
        av_frame_unref(m_frame);
        m_frame->nb_samples = count;
        m_frame->format = m_encoder->sample_fmt;
        m_frame->sample_rate = m_encoder->sample_rate;
        if (const int copied = av_channel_layout_copy(&m_frame->ch_layout, &m_encoder->ch_layout); copied < 0)
            return copied;
        if (const int allocated = av_frame_get_buffer(m_frame, 0); allocated < 0)
            return allocated;
        const int n = m_encoder->ch_layout.nb_channels;
        for (int c = 0; c < n; ++c) {
            auto *plane = reinterpret_cast<float *>(m_frame->extended_data[c]);
            for (int i = 0; i < count; ++i)
                plane[i] = samples[size_t(i) * size_t(n) + size_t(c)];
        }
        m_frame->pts = m_written;
        m_written += count;
        return send(m_frame);
    }

    int finish() override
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

class Resampler final : public MediaResampler
{
public:
    explicit Resampler(SwrContext *context) : m_context(context) {}
    ~Resampler() override { swr_free(&m_context); }

    std::vector<qint16> convert(const char *data, int frames) override
    {
        // Room for the block at the new rate plus what the resampler held back from the previous one.
        const int capacity = swr_get_out_samples(m_context, frames);
        if (capacity <= 0)
            return {};
        std::vector<qint16> samples(size_t(capacity), 0);
        auto *out = reinterpret_cast<uint8_t *>(samples.data());
        const auto *in = reinterpret_cast<const uint8_t *>(data);
        const int produced = swr_convert(m_context, &out, capacity, &in, frames);
        samples.resize(size_t(std::max(produced, 0)));
        return samples;
    }

private:
    SwrContext *m_context;
};

AVSampleFormat avFormat(MediaModule::SampleFormat format)
{
    switch (format) {
    case MediaModule::SampleFormat::uint8: return AV_SAMPLE_FMT_U8;
    case MediaModule::SampleFormat::int16: return AV_SAMPLE_FMT_S16;
    case MediaModule::SampleFormat::int32: return AV_SAMPLE_FMT_S32;
    case MediaModule::SampleFormat::float32: return AV_SAMPLE_FMT_FLT;
    }
    return AV_SAMPLE_FMT_NONE;
}

class Module final : public MediaModule
{
public:
    Opened openDecoder(const QString &path) override
    {
        auto decoder = std::make_unique<Decoder>();
        const int opened = decoder->open(path);
        if (opened <= 0)
            return {nullptr, opened};
        return {std::move(decoder), 0};
    }

    std::optional<double> durationSeconds(const QString &path) override
    {
        media_module_detail::WorkLimit limit;
        AVFormatContext *context = nullptr;
        const std::unique_ptr<AVFormatContext *, void (*)(AVFormatContext **)> closer(&context, avformat_close_input);
        if (openInput(&context, path, limit) < 0)
            return std::nullopt;
        if (context->duration != AV_NOPTS_VALUE)
            return double(context->duration) / AV_TIME_BASE;
        std::optional<double> longest;
        for (unsigned i = 0; i < context->nb_streams; ++i) {
            const AVStream *stream = context->streams[i];
            if (stream->duration == AV_NOPTS_VALUE)
                continue;
            const double seconds = double(stream->duration) * av_q2d(stream->time_base);
            if (!longest || seconds > *longest)
                longest = seconds;
        }
        return longest;
    }

    std::optional<int> encoderSampleRate(int sourceRate) override
    {
        const AVCodec *codec = avcodec_find_encoder_by_name("aac");
        if (!codec)
            return std::nullopt;
        // The source's own rate when AAC can carry it, else 48 kHz.
        for (const int *rate = codec->supported_samplerates; rate && *rate; ++rate) {
            if (*rate == sourceRate)
                return sourceRate;
        }
        return 48000;
    }

    std::expected<std::unique_ptr<MediaEncoder>, int> createM4a(const QString &path, int sampleRate,
                                                               int channels) override
    {
        const AVCodec *codec = avcodec_find_encoder_by_name("aac");
        if (!codec)
            return std::unexpected(AVERROR_ENCODER_NOT_FOUND);
        auto writer = std::make_unique<M4aWriter>(path);
        if (const int opened = writer->open(codec, sampleRate, channels); opened < 0)
            return std::unexpected(opened);
        return writer;
    }

    std::unique_ptr<MediaResampler> resampler(int sampleRate, int channels, SampleFormat format,
                                              int outputRate) override
    {
        AVChannelLayout inLayout;
        av_channel_layout_default(&inLayout, channels);
        AVChannelLayout outLayout = AV_CHANNEL_LAYOUT_MONO;
        SwrContext *context = nullptr;
        const int made = swr_alloc_set_opts2(&context, &outLayout, AV_SAMPLE_FMT_S16, outputRate, &inLayout,
                                             avFormat(format), sampleRate, 0, nullptr);
        av_channel_layout_uninit(&inLayout);
        if (made < 0 || !context || swr_init(context) < 0) {
            swr_free(&context);
            return nullptr;
        }
        return std::make_unique<Resampler>(context);
    }

    QString errorText(int code) override
    {
        char text[AV_ERROR_MAX_STRING_SIZE] = {};
        av_strerror(code, text, sizeof text);
        return QString::fromUtf8(text);
    }
};

} // namespace pelko::media_module_detail

extern "C" Q_DECL_EXPORT void *pelko_module()
{
    static const bool logRouted = (pelko::media_module_detail::FfmpegLog::install(), true);
    (void)logRouted;
    static pelko::media_module_detail::Module module;
    return static_cast<pelko::MediaModule *>(&module);
}

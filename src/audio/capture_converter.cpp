#include "audio/capture_converter.h"

#include <cmath>
#include <cstring>

extern "C" {
#include <libavutil/channel_layout.h>
#include <libavutil/samplefmt.h>
#include <libswresample/swresample.h>
}

namespace pelko {

namespace capture_converter_detail {

AVSampleFormat avFormat(CaptureInputFormat::SampleFormat format)
{
    switch (format) {
    case CaptureInputFormat::SampleFormat::uint8: return AV_SAMPLE_FMT_U8;
    case CaptureInputFormat::SampleFormat::int16: return AV_SAMPLE_FMT_S16;
    case CaptureInputFormat::SampleFormat::int32: return AV_SAMPLE_FMT_S32;
    case CaptureInputFormat::SampleFormat::float32: return AV_SAMPLE_FMT_FLT;
    case CaptureInputFormat::SampleFormat::unknown: break;
    }
    return AV_SAMPLE_FMT_NONE;
}

} // namespace capture_converter_detail

std::unique_ptr<CaptureConverter> CaptureConverter::make(const CaptureInputFormat &format)
{
    if (!format.isUsable())
        return nullptr;
    std::unique_ptr<CaptureConverter> converter(new CaptureConverter());
    if (format.sampleRate == AudioBuffer::kCaptureSampleRate && format.channelCount == 1
        && format.sampleFormat == CaptureInputFormat::SampleFormat::int16)
        return converter;

    AVChannelLayout inLayout;
    av_channel_layout_default(&inLayout, format.channelCount);
    AVChannelLayout outLayout = AV_CHANNEL_LAYOUT_MONO;
    SwrContext *context = nullptr;
    const int made = swr_alloc_set_opts2(&context, &outLayout, AV_SAMPLE_FMT_S16, AudioBuffer::kCaptureSampleRate,
                                         &inLayout, capture_converter_detail::avFormat(format.sampleFormat),
                                         format.sampleRate, 0, nullptr);
    av_channel_layout_uninit(&inLayout);
    if (made < 0 || !context || swr_init(context) < 0) {
        swr_free(&context);
        return nullptr;
    }
    converter->m_resampler = context;
    return converter;
}

CaptureConverter::~CaptureConverter()
{
    swr_free(&m_resampler);
}

std::optional<AudioBuffer> CaptureConverter::convert(const char *data, qint64 frames)
{
    if (frames <= 0)
        return std::nullopt;
    if (!m_resampler) {
        std::vector<qint16> samples(size_t(frames), 0);
        std::memcpy(samples.data(), data, size_t(frames) * sizeof(qint16));
        return AudioBuffer(std::move(samples));
    }
    // Room for the block at the new rate plus what the resampler held back from the previous one.
    const int capacity = swr_get_out_samples(m_resampler, int(frames));
    if (capacity <= 0)
        return std::nullopt;
    std::vector<qint16> samples(size_t(capacity), 0);
    auto *out = reinterpret_cast<uint8_t *>(samples.data());
    const auto *in = reinterpret_cast<const uint8_t *>(data);
    const int produced = swr_convert(m_resampler, &out, capacity, &in, int(frames));
    if (produced <= 0)
        return std::nullopt;
    samples.resize(size_t(produced));
    return AudioBuffer(std::move(samples));
}

std::optional<float> CaptureConverter::inputLevel(const char *data, qint64 frames, const CaptureInputFormat &format)
{
    if (frames <= 0 || !format.isUsable())
        return std::nullopt;
    double sum = 0.0;
    for (qint64 frame = 0; frame < frames; frame += 2) {
        const double sample = format.sampleAt(data, frame * format.channelCount);
        sum += sample * sample;
    }
    const double rms = std::sqrt(sum / double(qMax<qint64>(1, frames / 2)));
    const double level = (20.0 * std::log10(std::max(rms, 0.00001)) + 50.0) / 50.0;
    return float(std::clamp(level, 0.0, 1.0));
}

} // namespace pelko

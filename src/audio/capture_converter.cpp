/*
 * Prepares raw input blocks for transcription and measures how loud they are. make() decides once
 * per run whether a resampler is needed, and convert() follows that choice for each block: a plain
 * copy without one, the resampler's output with one. inputLevel() is static and reads the raw
 * input itself, so it needs no converter.
 */
#include "audio/capture_converter.h"

#include "core/module_loader.h"
#include "library/media_module.h"

#include <cmath>
#include <cstring>

namespace pelko {

namespace capture_converter_detail {

// An unknown format falls through to float32 as well, so callers have to rule it out beforehand,
// as make() does with isUsable().
MediaModule::SampleFormat mediaFormat(CaptureInputFormat::SampleFormat format)
{
    switch (format) {
    case CaptureInputFormat::SampleFormat::uint8: return MediaModule::SampleFormat::uint8;
    case CaptureInputFormat::SampleFormat::int16: return MediaModule::SampleFormat::int16;
    case CaptureInputFormat::SampleFormat::int32: return MediaModule::SampleFormat::int32;
    case CaptureInputFormat::SampleFormat::float32:
    case CaptureInputFormat::SampleFormat::unknown: break;
    }
    return MediaModule::SampleFormat::float32;
}

} // namespace capture_converter_detail

std::expected<std::unique_ptr<CaptureConverter>, QString> CaptureConverter::make(const CaptureInputFormat &format)
{
    // This is a success value holding a null pointer, not an error, so callers must test the
    // pointer as well as the expected.
    if (!format.isUsable())
        return nullptr;
    std::unique_ptr<CaptureConverter> converter(new CaptureConverter());
    // Input that already matches needs no resampler, so this path works even when the media module
    // cannot be loaded.
    if (format.sampleRate == AudioBuffer::kCaptureSampleRate && format.channelCount == 1
        && format.sampleFormat == CaptureInputFormat::SampleFormat::int16)
        return converter;
    MediaModule *media = loadModule<MediaModule>();
    if (!media)
        return std::unexpected(moduleError<MediaModule>());
    converter->m_resampler = media->resampler(format.sampleRate, format.channelCount,
                                              capture_converter_detail::mediaFormat(format.sampleFormat),
                                              AudioBuffer::kCaptureSampleRate);
    if (!converter->m_resampler)
        return nullptr;
    return converter;
}

CaptureConverter::~CaptureConverter() = default;

std::optional<AudioBuffer> CaptureConverter::convert(const char *data, qint64 frames)
{
    if (frames <= 0)
        return std::nullopt;
    if (!m_resampler) {
        // Without a resampler the input is one channel of 16-bit samples, so each frame is exactly
        // one qint16. Copying with memcpy avoids assuming that the char data is aligned for
        // qint16.
        std::vector<qint16> samples(size_t(frames), 0);
        std::memcpy(samples.data(), data, size_t(frames) * sizeof(qint16));
        return AudioBuffer(std::move(samples));
    }
    std::vector<qint16> samples = m_resampler->convert(data, int(frames));
    if (samples.empty())
        return std::nullopt;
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
    // An rms of 0.1 is −20 dB, which gives (−20 + 50) / 50 = 0.6. The floor of 0.00001 keeps
    // silence away from log10(0): it gives −100 dB, so −1, which the clamp turns into 0.
    const double level = (20.0 * std::log10(std::max(rms, 0.00001)) + 50.0) / 50.0;
    return float(std::clamp(level, 0.0, 1.0));
}

} // namespace pelko

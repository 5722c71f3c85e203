#pragma once
// Turns blocks of raw input into the capture format (16 kHz, one channel, 16-bit) and measures their level. One
// converter serves one run of capture: it carries the resampler's state from block to block, so consecutive
// blocks join without clicks. Used on the capture thread only.
#include "audio/audio_buffer.h"
#include "audio/audio_input.h"

#include <QString>
#include <expected>
#include <memory>
#include <optional>

namespace pelko {

class MediaResampler;

class CaptureConverter
{
public:
    // Nothing when the format cannot be converted; an error when it needs resampling and the media module, which
    // resamples, cannot be loaded.
    static std::expected<std::unique_ptr<CaptureConverter>, QString> make(const CaptureInputFormat &format);
    ~CaptureConverter();

    // The block in the capture format; nothing when it gives no frames yet (the resampler may hold a few back).
    std::optional<AudioBuffer> convert(const char *data, qint64 frames);

    // The block's loudness from 0 (−50 dBFS and below) to 1 (full scale), linear in decibels, measured over
    // every second sample of the first channel. Nothing for an empty block or an unusable format.
    static std::optional<float> inputLevel(const char *data, qint64 frames, const CaptureInputFormat &format);

private:
    CaptureConverter() = default;
    // Absent when the input already is the capture format.
    std::unique_ptr<MediaResampler> m_resampler;
};

} // namespace pelko

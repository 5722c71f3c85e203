#pragma once
// The interface of the media module (FFmpeg): reading the audio of any audio or video file, writing audio-only M4A
// files, converting captured audio and reading a file's playing time. Loaded on first use through
// loadModule<MediaModule>() (core/module_loader.h); the module is built from transcription/media_module/. Errors are
// the library's negative error codes; errorText() turns one into words.
#include <QString>
#include <expected>
#include <memory>
#include <optional>
#include <vector>

namespace pelko {

// The first audio stream of a file, decoded and converted to interleaved float samples.
class MediaDecoder
{
public:
    virtual ~MediaDecoder() = default;
    virtual int sourceSampleRate() const = 0;
    virtual int sourceChannels() const = 0;
    // Must be called once before the first read.
    virtual bool setOutput(int sampleRate, int channels) = 0;
    // Seeks to `startSeconds` (when above 0) and ends reading at `endSeconds`.
    virtual void limitTo(double startSeconds, double endSeconds) = 0;
    // The next samples; an empty block at the end of the stream or range.
    virtual std::expected<std::vector<float>, int> read() = 0;
};

// One audio-only M4A file (AAC) being written from interleaved float samples; a file that was not finished is
// deleted when the encoder goes.
class MediaEncoder
{
public:
    virtual ~MediaEncoder() = default;
    // Samples are taken in frames of this many (the last one may be shorter).
    virtual int frameSize() const = 0;
    virtual int write(const float *samples, int frames) = 0;
    virtual int finish() = 0;
};

// Converts blocks of one input format to 16-bit mono at one rate, carrying its state from block to block.
class MediaResampler
{
public:
    virtual ~MediaResampler() = default;
    // The converted block; empty when the resampler holds the frames back or fails.
    virtual std::vector<qint16> convert(const char *data, int frames) = 0;
};

class MediaModule
{
public:
    static constexpr const char *kModuleName = "media";

    enum class SampleFormat { uint8, int16, int32, float32 };

    struct Opened {
        std::unique_ptr<MediaDecoder> decoder;
        // When there is no decoder: the library's error, or 0 when the file has no audio stream.
        int error = 0;
    };

    virtual ~MediaModule() = default;

    virtual Opened openDecoder(const QString &path) = 0;
    // The playing time as the container states it (or as estimated from the streams); nothing when the file cannot be
    // read as media.
    virtual std::optional<double> durationSeconds(const QString &path) = 0;
    // The sample rate an M4A of a source at `sourceRate` is written at; nothing when there is no AAC encoder.
    virtual std::optional<int> encoderSampleRate(int sourceRate) = 0;
    virtual std::expected<std::unique_ptr<MediaEncoder>, int> createM4a(const QString &path, int sampleRate,
                                                                       int channels) = 0;
    // Nothing when the format cannot be converted.
    virtual std::unique_ptr<MediaResampler> resampler(int sampleRate, int channels, SampleFormat format,
                                                      int outputRate) = 0;
    virtual QString errorText(int code) = 0;
};

} // namespace pelko

#pragma once
// Where a capture sink or the level preview gets its raw audio: the microphone in the application, a file or
// generated sound in tests. An input delivers blocks of a fixed number of frames in its own format on its capture
// thread.
#include "audio/audio_input_device.h"

#include <QString>
#include <expected>
#include <functional>
#include <optional>

namespace pelko {

struct CaptureInputFormat {
    enum class SampleFormat { unknown, uint8, int16, int32, float32 };

    int sampleRate = 0;
    int channelCount = 0;
    SampleFormat sampleFormat = SampleFormat::unknown;

    int bytesPerSample() const;
    int bytesPerFrame() const { return bytesPerSample() * channelCount; }
    // A rate and at least one channel in a sample format we can read.
    bool isUsable() const { return sampleRate > 0 && channelCount > 0 && bytesPerSample() > 0; }
    // The interleaved sample at `index` of `data` as a full-scale value (−1 ... 1).
    float sampleAt(const char *data, qint64 index) const;
    bool operator==(const CaptureInputFormat &) const = default;
};

class AudioInput
{
public:
    // One block of interleaved frames; the data is only valid during the call.
    using BlockHandler = std::function<void(const char *data, qint64 frames)>;

    virtual ~AudioInput() = default;

    // Chooses the input (none, an empty id or an unknown id: the system default) and gives its format; a format
    // that is not usable means there is nothing to record from.
    virtual CaptureInputFormat selectInput(const std::optional<QString> &deviceUID) = 0;
    // The input the last selectInput() chose; none when it chose none, or where the input has no such name.
    virtual std::optional<AudioInputDevice> selectedInput() const { return std::nullopt; }
    // Starts delivering blocks of `framesPerBlock` frames of the selected input to `handler`, on the capture
    // thread. On failure nothing runs and the error is a user-readable text.
    virtual std::expected<void, QString> start(int framesPerBlock, BlockHandler handler) = 0;
    // Stops delivering; when it returns, the handler is not running and will not be called again.
    virtual void stop() = 0;
    // Replaces the underlying audio engine by a new one before the next start.
    virtual void renew() {}
    // Calls `changed` on the thread that made the input whenever the audio configuration changes in a way that
    // needs capture to be restarted: the list of inputs changed, or the running input stopped with an error.
    virtual void watchConfiguration(std::function<void()> changed) = 0;
};

} // namespace pelko

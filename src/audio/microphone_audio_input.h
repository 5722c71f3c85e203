#pragma once
// The microphone through the audio device module (audio/audio_device_module.h), running on a capture thread of its
// own, its audio cut into blocks of a fixed number of frames. It records at the device's own rate and channels, in
// float samples. Linux asks no permission for the microphone; a missing device or one that cannot be opened
// is reported as an error, never a crash; so is a missing audio device module.
#include "audio/audio_input.h"

#include <chrono>
#include <memory>

namespace pelko {

class MicrophoneAudioInput final : public AudioInput
{
public:
    // How often a watched input checks that its device is still there.
    static constexpr std::chrono::milliseconds kPresenceInterval{1000};

    MicrophoneAudioInput();
    ~MicrophoneAudioInput() override;

    CaptureInputFormat selectInput(const std::optional<QString> &deviceUID) override;
    std::optional<AudioInputDevice> selectedInput() const override;
    std::expected<void, QString> start(int framesPerBlock, BlockHandler handler) override;
    void stop() override;
    void watchConfiguration(std::function<void()> changed) override;

private:
    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace pelko

#pragma once
// The microphone through QtMultimedia: a QAudioSource running on a capture thread of its own, its audio cut into
// blocks of a fixed number of frames. Linux asks no permission for the microphone; a missing device or one that
// cannot be opened is reported as an error, never a crash.
#include "audio/capture_source.h"

#include <memory>

namespace pelko {

class MicrophoneCaptureSource final : public CaptureSource
{
public:
    MicrophoneCaptureSource();
    ~MicrophoneCaptureSource() override;

    CaptureInputFormat selectInput(const std::optional<QString> &deviceUID) override;
    std::expected<void, QString> start(int framesPerBlock, BlockHandler handler) override;
    void stop() override;
    void watchConfiguration(std::function<void()> changed) override;

private:
    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace pelko

#pragma once
// What the player holds while a recording is loaded for playing, shared by the player's source files.
#include "audio/playback/playback_output.h"
#include "audio/playback/timeline_device.h"
#include "audio/playback/transcript_player.h"
#include "core/clock.h"

#include <algorithm>
#include <memory>

namespace pelko {

struct TranscriptPlayer::Playback {
    std::unique_ptr<TimelineDevice> device;
    std::unique_ptr<PlaybackOutput> output;
    std::unique_ptr<RepeatingTimer> ticker;

    // What has been heard: taken from the timeline minus what the output still holds.
    qint64 heardFrame() const
    {
        const qint64 queued = output->queuedFrames();
        return std::max<qint64>(device->framePosition() - queued, 0);
    }
};

} // namespace pelko

/*
 * Picks the audio output and implements the silent one that consumes audio by the clock. The
 * silent output has no timer of its own: play() notes the start time, and catchUp(), run from
 * queuedFrames() and pause(), reads what the elapsed time is worth. The device therefore advances
 * when the output is asked, not in between.
 */
#include "audio/playback/playback_output.h"

#include "audio/audio_device_module.h"
#include "audio/playback/timeline_device.h"
#include "core/clock.h"
#include "core/module_loader.h"

#include <vector>

namespace pelko {

std::unique_ptr<PlaybackOutput> PlaybackOutput::makeDefault()
{
    AudioDeviceModule *module = loadModule<AudioDeviceModule>();
    std::unique_ptr<PlaybackOutput> output = module ? module->defaultOutput(ComposedTimeline::kSampleRate) : nullptr;
    if (!output)
        return std::make_unique<NullPlaybackOutput>(Clock::shared());
    return output;
}

NullPlaybackOutput::NullPlaybackOutput(Clock &clock) : m_clock(clock) {}

void NullPlaybackOutput::play(QIODevice *device)
{
    if (m_running)
        return;
    m_device = device;
    m_running = true;
    m_since = m_clock.preciseMonotonicNow();
    m_taken = 0;
}

void NullPlaybackOutput::pause()
{
    catchUp();
    m_running = false;
}

void NullPlaybackOutput::flush()
{
    // No catchUp() here: time passed since the last one is dropped unread, and the device stays
    // where it was.
    m_running = false;
}

qint64 NullPlaybackOutput::queuedFrames()
{
    catchUp();
    return 0;
}

void NullPlaybackOutput::catchUp()
{
    if (!m_running || !m_device)
        return;
    const auto elapsed = m_clock.preciseMonotonicNow() - m_since;
    // Counted from play(), not from the previous call, so rounding does not add up. 10 ms gives
    // 480 frames.
    const qint64 due = elapsed.count() * ComposedTimeline::kSampleRate / 1'000'000'000;
    std::vector<char> scratch(size_t(std::max<qint64>(due - m_taken, 0) * TimelineDevice::kBytesPerFrame));
    while (m_taken < due) {
        const qint64 got = m_device->read(scratch.data(), (due - m_taken) * TimelineDevice::kBytesPerFrame);
        if (got <= 0)
            break;
        m_taken += got / TimelineDevice::kBytesPerFrame;
    }
    // At the end of the timeline there is nothing more to take; the clock keeps going but the position stays.
    m_taken = due;
}

} // namespace pelko

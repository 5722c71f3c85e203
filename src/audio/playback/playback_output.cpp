#include "audio/playback/playback_output.h"

#include "audio/playback/timeline_device.h"
#include "core/clock.h"

#include <QAudioDevice>
#include <QAudioSink>
#include <QMediaDevices>
#include <vector>

namespace pelko {

QAudioFormat PlaybackOutput::timelineFormat()
{
    QAudioFormat format;
    format.setSampleRate(ComposedTimeline::kSampleRate);
    format.setChannelCount(1);
    format.setSampleFormat(QAudioFormat::Int16);
    return format;
}

std::unique_ptr<PlaybackOutput> PlaybackOutput::makeDefault()
{
    const QAudioDevice device = QMediaDevices::defaultAudioOutput();
    if (device.isNull() || !device.isFormatSupported(timelineFormat()))
        return std::make_unique<NullPlaybackOutput>(Clock::shared());
    return std::make_unique<SinkPlaybackOutput>(std::make_unique<QAudioSink>(device, timelineFormat()));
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

SinkPlaybackOutput::SinkPlaybackOutput(std::unique_ptr<QAudioSink> sink) : m_sink(std::move(sink)) {}

SinkPlaybackOutput::~SinkPlaybackOutput()
{
    m_sink->stop();
}

void SinkPlaybackOutput::play(QIODevice *device)
{
    if (m_sink->state() == QAudio::SuspendedState)
        m_sink->resume();
    else if (m_sink->state() == QAudio::StoppedState)
        m_sink->start(device);
}

void SinkPlaybackOutput::pause()
{
    if (m_sink->state() == QAudio::ActiveState || m_sink->state() == QAudio::IdleState)
        m_sink->suspend();
}

void SinkPlaybackOutput::flush()
{
    m_sink->stop();
}

qint64 SinkPlaybackOutput::queuedFrames()
{
    if (m_sink->state() == QAudio::StoppedState)
        return 0;
    return std::max<qint64>(m_sink->bufferSize() - m_sink->bytesFree(), 0) / TimelineDevice::kBytesPerFrame;
}

void SinkPlaybackOutput::setVolume(float volume)
{
    m_sink->setVolume(volume);
}

} // namespace pelko

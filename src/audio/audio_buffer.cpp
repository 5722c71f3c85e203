/*
 * Keeps interleaved samples in whole frames, extracts the first channel as raw bytes and joins
 * buffers of one format.
 */
#include "audio/audio_buffer.h"

#include <QByteArray>

namespace pelko {

// Rate and channel count are raised to at least 1, as frameLength() and duration() divide by them.
// Seven samples in two channels are cut to six, which is three frames.
AudioBuffer::AudioBuffer(std::vector<qint16> samples, int sampleRate, int channelCount)
    : m_samples(std::move(samples)), m_sampleRate(qMax(1, sampleRate)), m_channelCount(qMax(1, channelCount))
{
    // A trailing partial frame is no audio.
    m_samples.resize(m_samples.size() - m_samples.size() % size_t(m_channelCount));
}

void AudioBuffer::appendFirstChannel(QByteArray &bytes) const
{
    const qsizetype start = bytes.size();
    const qint64 frames = frameLength();
    if (m_channelCount == 1) {
        bytes.append(reinterpret_cast<const char *>(m_samples.data()), qsizetype(frames) * 2);
        return;
    }
    bytes.resize(start + qsizetype(frames) * 2);
    // Taken after the resize, which may move the bytes.
    auto *out = reinterpret_cast<qint16 *>(bytes.data() + start);
    // Stereo frame 3 starts at sample 6.
    for (qint64 i = 0; i < frames; ++i)
        out[i] = m_samples[size_t(i * m_channelCount)];
}

std::optional<AudioBuffer> AudioBuffer::concatenated(std::span<const AudioBuffer> buffers)
{
    size_t total = 0;
    for (const AudioBuffer &buffer : buffers)
        total += buffer.m_samples.size();
    // Also guards front() below, which needs at least one buffer.
    if (buffers.empty() || total == 0)
        return std::nullopt;
    const AudioBuffer &first = buffers.front();
    std::vector<qint16> samples;
    samples.reserve(total);
    for (const AudioBuffer &buffer : buffers) {
        // An empty buffer is checked too, so one in another format still fails the whole join.
        if (!buffer.hasSameFormat(first))
            return std::nullopt;
        samples.insert(samples.end(), buffer.m_samples.begin(), buffer.m_samples.end());
    }
    return AudioBuffer(std::move(samples), first.m_sampleRate, first.m_channelCount);
}

} // namespace pelko

#include "audio/audio_buffer.h"

namespace pelko {

AudioBuffer::AudioBuffer(std::vector<qint16> samples, int sampleRate, int channelCount)
    : m_samples(std::move(samples)), m_sampleRate(qMax(1, sampleRate)), m_channelCount(qMax(1, channelCount))
{
    // A trailing partial frame is no audio.
    m_samples.resize(m_samples.size() - m_samples.size() % size_t(m_channelCount));
}

std::optional<AudioBuffer> AudioBuffer::concatenated(std::span<const AudioBuffer> buffers)
{
    size_t total = 0;
    for (const AudioBuffer &buffer : buffers)
        total += buffer.m_samples.size();
    if (buffers.empty() || total == 0)
        return std::nullopt;
    const AudioBuffer &first = buffers.front();
    std::vector<qint16> samples;
    samples.reserve(total);
    for (const AudioBuffer &buffer : buffers) {
        if (!buffer.hasSameFormat(first))
            return std::nullopt;
        samples.insert(samples.end(), buffer.m_samples.begin(), buffer.m_samples.end());
    }
    return AudioBuffer(std::move(samples), first.m_sampleRate, first.m_channelCount);
}

} // namespace pelko

#pragma once
// A block of 16-bit PCM audio, interleaved, with its sample rate and channel count. Behind the capture sink every
// buffer is in the capture format (16 kHz, one channel): the audio router, the live engines and the part files
// all take these. A plain value: copying one copies its samples, so a holder never shares them with the sink.
#include <QtGlobal>
#include <optional>
#include <span>
#include <vector>

class QByteArray;

namespace pelko {

class AudioBuffer
{
public:
    static constexpr int kCaptureSampleRate = 16000;

    AudioBuffer() = default;
    explicit AudioBuffer(std::vector<qint16> samples, int sampleRate = kCaptureSampleRate, int channelCount = 1);

    int sampleRate() const { return m_sampleRate; }
    int channelCount() const { return m_channelCount; }
    qint64 frameLength() const { return qint64(m_samples.size()) / m_channelCount; }
    // Seconds of audio: frames divided by the buffer's own sample rate.
    double duration() const { return double(frameLength()) / m_sampleRate; }
    bool isEmpty() const { return m_samples.empty(); }

    const std::vector<qint16> &samples() const { return m_samples; }
    std::vector<qint16> &samples() { return m_samples; }

    // Appends the samples of the first channel to `bytes`, two bytes each in the machine's order (little-endian
    // here), as the realtime engines stream them.
    void appendFirstChannel(QByteArray &bytes) const;

    bool hasSameFormat(const AudioBuffer &other) const
    {
        return m_sampleRate == other.m_sampleRate && m_channelCount == other.m_channelCount;
    }
    bool operator==(const AudioBuffer &) const = default;

    // The buffers' frames one after another, in the first one's format. Nothing when there are no frames at all
    // or when a buffer's format differs from the first one's.
    static std::optional<AudioBuffer> concatenated(std::span<const AudioBuffer> buffers);

private:
    std::vector<qint16> m_samples;
    int m_sampleRate = kCaptureSampleRate;
    int m_channelCount = 1;
};

} // namespace pelko

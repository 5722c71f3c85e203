/*
 * Plays an audio device without any hardware: a test hands in raw bytes, and they reach the
 * handler given to start() in blocks of the agreed size, on the calling thread. Bytes short of a
 * block wait in m_pending for the next delivery; start() and stop() discard them. The static
 * functions make or load interleaved samples to deliver.
 */
#include "support/fake_audio_input.h"

#include <QFile>
#include <QtEndian>
#include <cmath>
#include <numbers>
#include <sndfile.h>

namespace pelko::test {

CaptureInputFormat FakeAudioInput::selectInput(const std::optional<QString> &deviceUID)
{
    m_lastDeviceUID = deviceUID;
    return m_format;
}

std::expected<void, QString> FakeAudioInput::start(int framesPerBlock, BlockHandler handler)
{
    ++m_startCount;
    if (m_startError) {
        // The error is used up here, so only one start fails and the next succeeds. The failed
        // attempt is counted, and an earlier handler stays in place.
        const QString error = *std::exchange(m_startError, std::nullopt);
        return std::unexpected(error);
    }
    m_framesPerBlock = framesPerBlock;
    m_handler = std::move(handler);
    m_pending.clear();
    return {};
}

void FakeAudioInput::stop()
{
    m_handler = nullptr;
    m_pending.clear();
}

int FakeAudioInput::deliver(const QByteArray &raw)
{
    if (!m_handler)
        return 0;
    m_pending += raw;
    const qsizetype blockBytes = qsizetype(m_framesPerBlock) * m_format.bytesPerFrame();
    int blocks = 0;
    qsizetype offset = 0;
    // With 4 frames of 2 bytes a block is 8 bytes, so 20 bytes give two blocks and leave 4
    // waiting. The handler is checked each round because stop() may be called from within it; a
    // block size of zero would never advance.
    while (blockBytes > 0 && m_pending.size() - offset >= blockBytes && m_handler) {
        m_handler(m_pending.constData() + offset, m_framesPerBlock);
        offset += blockBytes;
        ++blocks;
    }
    m_pending.remove(0, offset);
    return blocks;
}

bool FakeAudioInput::deliverWav(const QString &path)
{
    const std::optional<WavAudio> audio = readWav(path);
    // readWav yields float32, so this input's format must be float32 too, with the file's rate and
    // channels.
    if (!audio || audio->format != m_format || !m_handler)
        return false;
    deliver(audio->bytes);
    // The end of the file is a last, shorter block.
    const qint64 rest = m_pending.size() / m_format.bytesPerFrame();
    // A 10-frame file in blocks of 4 ends with a block of 2. The handler is checked again, as it
    // may have gone during deliver().
    if (rest > 0 && m_handler)
        m_handler(m_pending.constData(), rest);
    m_pending.clear();
    return true;
}

void FakeAudioInput::raiseConfigurationChange()
{
    if (m_changed)
        m_changed();
}

QByteArray FakeAudioInput::generate(const CaptureInputFormat &format, qint64 frames,
                                       const std::function<double(qint64 frame)> &sample, qint64 firstFrame)
{
    QByteArray bytes(frames * format.bytesPerFrame(), Qt::Uninitialized);
    char *out = bytes.data();
    for (qint64 frame = 0; frame < frames; ++frame) {
        // Clamped before scaling, as a value beyond 1.0 would not fit the integer formats.
        const double value = std::clamp(sample(firstFrame + frame), -1.0, 1.0);
        for (int channel = 0; channel < format.channelCount; ++channel) {
            switch (format.sampleFormat) {
            // Unsigned samples are centred on 128: -1 becomes 1, 0 becomes 128 and 1 becomes 255.
            case CaptureInputFormat::SampleFormat::uint8:
                *out = char(quint8(std::lround(value * 127.0) + 128));
                break;
            case CaptureInputFormat::SampleFormat::int16:
                qToUnaligned(qint16(std::lround(value * 32767.0)), out);
                break;
            case CaptureInputFormat::SampleFormat::int32:
                qToUnaligned(qint32(std::llround(value * 2147483647.0)), out);
                break;
            case CaptureInputFormat::SampleFormat::float32:
                qToUnaligned(float(value), out);
                break;
            case CaptureInputFormat::SampleFormat::unknown:
                break;
            }
            // Steps one sample on, so each frame holds the same value once for every channel.
            out += format.bytesPerSample();
        }
    }
    return bytes;
}

QByteArray FakeAudioInput::sine(const CaptureInputFormat &format, qint64 frames, double hertz, double amplitude)
{
    return generate(format, frames, [&](qint64 frame) {
        // At 48,000 frames a second, 1000 hertz reaches its peak at frame 12, a quarter of its
        // 48-frame period.
        return amplitude * std::sin(2.0 * std::numbers::pi * hertz * double(frame) / double(format.sampleRate));
    });
}

std::optional<FakeAudioInput::WavAudio> FakeAudioInput::readWav(const QString &path)
{
    SF_INFO info{};
    SNDFILE *file = sf_open(QFile::encodeName(path).constData(), SFM_READ, &info);
    if (!file)
        return std::nullopt;
    WavAudio audio;
    // libsndfile converts to float while reading, whatever sample type the file stores.
    audio.format = {info.samplerate, info.channels, CaptureInputFormat::SampleFormat::float32};
    audio.bytes.resize(qsizetype(info.frames) * audio.format.bytesPerFrame());
    const sf_count_t read = sf_readf_float(file, reinterpret_cast<float *>(audio.bytes.data()), info.frames);
    sf_close(file);
    // The buffer was sized by the frame count in the header; this cuts it to the frames really
    // read.
    audio.bytes.resize(qsizetype(read) * audio.format.bytesPerFrame());
    return audio;
}

} // namespace pelko::test

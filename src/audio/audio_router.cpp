#include "audio/audio_router.h"

#include "audio/live_transcriber.h"
#include "audio/speech_activity_detector.h"
#include "core/settings.h"

#include <QLoggingCategory>
#include <QMutexLocker>
#include <cmath>
#include <limits>

Q_LOGGING_CATEGORY(lcAudioRouter, "pelko.audio")

using namespace Qt::Literals::StringLiterals;

namespace pelko {

void AutoGain::apply(AudioBuffer &buffer)
{
    const qint64 frames = buffer.frameLength();
    if (frames == 0)
        return;
    std::vector<qint16> &samples = buffer.samples();
    const size_t stride = size_t(buffer.channelCount());

    double peak = 0.0;
    double sumOfSquares = 0.0;
    for (size_t i = 0; i < samples.size(); i += stride) {
        const double value = double(samples[i]) / 32768.0;
        peak = std::max(peak, std::abs(value));
        sumOfSquares += value * value;
    }
    const double rms = std::sqrt(sumOfSquares / double(frames));
    if (rms > 0.004) {
        const float wanted = float(std::clamp(0.12 / rms, 1.0, 8.0));
        // Rise slowly so a pause does not pump the noise up; fall fast so loud speech does not clip.
        const float rate = wanted > gain ? 0.06f : 0.4f;
        gain += (wanted - gain) * rate;
    }

    float factor = gain;
    if (peak > 0.0 && 0.95 / peak < factor)
        factor = float(0.95 / peak);
    if (factor <= 1.01f)
        return;
    for (size_t i = 0; i < samples.size(); i += stride) {
        const float scaled = std::clamp(float(samples[i]) * factor, -32767.0f, 32767.0f);
        samples[i] = qint16(scaled);
    }
}

AudioRouter::AudioRouter(std::shared_ptr<SpeechActivityDetector> speech) : m_speech(std::move(speech)) {}

AudioRouter::~AudioRouter() = default;

void AudioRouter::route(const AudioBuffer &buffer)
{
    if (m_speech)
        m_speech->feed(buffer);
    // Read before taking the router's lock: the settings store has a lock of its own, and locks are not nested.
    // Anything but a stored false counts as on.
    static const QString boostKey = QString::fromLatin1(kVoiceBoostKey);
    const bool boost = Settings::standard().boolValue(boostKey) != false;

    const QMutexLocker locker(&m_lock);
    if (!m_target && !m_holding)
        return; // no engine and no hold: no copy, no arithmetic
    std::optional<AudioBuffer> boosted;
    if (boost) {
        boosted = buffer;
        m_gain.apply(*boosted);
    }
    if (m_target) {
        m_target->append(boosted ? *boosted : buffer);
        return;
    }
    if (m_heldFrames >= maxHeldFrames)
        return;
    // The sink may reuse its buffer, so the hold keeps a copy.
    m_held.push_back(boosted ? std::move(*boosted) : buffer);
    m_heldFrames += quint64(m_held.back().frameLength());
    if (!m_ringFrames)
        return;
    // Drop the oldest buffers the ring does not need: what stays covers at least the ring (the words that
    // should wake a connection are never cut short), and the newest buffer always stays.
    qsizetype drop = 0;
    while (qsizetype(m_held.size()) - drop >= 2) {
        const AudioBuffer &oldest = m_held[size_t(drop)];
        const quint64 frames = quint64(oldest.frameLength());
        if (m_heldFrames - frames < *m_ringFrames)
            break;
        m_heldFrames -= frames;
        m_heldOffset += oldest.duration();
        ++drop;
    }
    m_held.erase(m_held.begin(), m_held.begin() + drop);
}

double AudioRouter::attach(std::shared_ptr<LiveTranscriber> engine, double position)
{
    const QMutexLocker locker(&m_lock);
    const double begins = m_holding ? m_heldOffset : position;
    if (engine) {
        // A cloud engine takes the held audio as one buffer instead of many small messages.
        std::optional<AudioBuffer> joined;
        if (m_held.size() >= 2 && dynamic_cast<CloudWebSocketTranscriber *>(engine.get()))
            joined = AudioBuffer::concatenated(m_held);
        if (joined) {
            engine->append(*joined);
        } else {
            for (const AudioBuffer &held : m_held)
                engine->append(held);
        }
    }
    m_held.clear();
    m_heldFrames = 0;
    m_holding = false;
    m_ringFrames.reset();
    m_target = std::move(engine);
    return begins;
}

void AudioRouter::beginHolding(double from)
{
    startHold(from, false, std::nullopt);
}

void AudioRouter::holdKeepingLast(double from, double seconds)
{
    startHold(from, false, seconds);
}

void AudioRouter::holdFreshKeepingLast(double from, double seconds)
{
    startHold(from, true, seconds);
}

void AudioRouter::startHold(double from, bool fresh, std::optional<double> ringSeconds)
{
    const std::optional<quint64> ring = ringSeconds ? std::optional(ringFramesFor(*ringSeconds)) : std::nullopt;
    // The engine leaves under the lock but is released after it: its last reference may take a while to go.
    std::shared_ptr<LiveTranscriber> leaving;
    const QMutexLocker locker(&m_lock);
    leaving = std::move(m_target);
    if (fresh || !m_holding) {
        m_held.clear();
        m_heldFrames = 0;
        m_heldOffset = from;
        m_holding = true;
    }
    m_ringFrames = ring;
}

void AudioRouter::detach()
{
    std::shared_ptr<LiveTranscriber> leaving;
    const QMutexLocker locker(&m_lock);
    leaving = std::move(m_target);
    m_holding = false;
    m_ringFrames.reset();
    m_held.clear();
    m_heldFrames = 0;
}

quint64 AudioRouter::ringFramesFor(double seconds)
{
    // Callers ask for a few seconds. A value outside what a frame count can hold is a caller's mistake; it is
    // clamped and logged rather than taken down with the recording.
    constexpr double kMaxFrames = double(std::numeric_limits<quint32>::max());
    const double frames = seconds * double(AudioBuffer::kCaptureSampleRate);
    if (std::isnan(frames) || frames < 0.0) {
        qCWarning(lcAudioRouter) << "ring of" << seconds << "s is out of range; keeping no audio";
        return 0;
    }
    if (frames > kMaxFrames) {
        qCWarning(lcAudioRouter) << "ring of" << seconds << "s is out of range; keeping" << kMaxFrames << "frames";
        return quint64(kMaxFrames);
    }
    return quint64(frames);
}

AudioRouter::Snapshot AudioRouter::snapshot() const
{
    const QMutexLocker locker(&m_lock);
    return Snapshot{m_target != nullptr, m_holding, qsizetype(m_held.size()), m_heldFrames, m_heldOffset, m_ringFrames,
                    m_gain.gain};
}

} // namespace pelko

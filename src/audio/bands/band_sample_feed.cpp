/*
 * Turns captured blocks into mono floats in a bounded buffer that drain empties. The pending
 * samples share one rate, so push clears them when the rate changes. That rate, the samples and
 * the enabled flag are read and written under the same lock.
 */
#include "audio/bands/band_sample_feed.h"

#include "audio/audio_input.h"

#include <QMutexLocker>
#include <cstring>

namespace pelko {

LiveSpectrumFeed &LiveSpectrumFeed::shared()
{
    // Never destroyed: a capture thread may still push while the process exits.
    static LiveSpectrumFeed *const feed = new LiveSpectrumFeed();
    return *feed;
}

LiveSpectrumFeed::LiveSpectrumFeed()
{
    // A push adds at most kMaxPending samples to at most kMaxPending already waiting, so this room
    // spares the capture thread a reallocation under the lock.
    m_pending.reserve(size_t(kMaxPending) * 2);
}

void LiveSpectrumFeed::push(const char *data, qint64 frames, const CaptureInputFormat &format)
{
    if (frames <= 0 || !data || !format.isUsable())
        return;
    const QMutexLocker locker(&m_lock);
    if (!m_enabled)
        return;
    if (double(format.sampleRate) != m_sampleRate) {
        m_pending.clear();
        m_sampleRate = double(format.sampleRate);
    }
    // Older samples would be dropped at once: take only the newest that can stay.
    const qint64 first = qMax<qint64>(0, frames - kMaxPending);
    const size_t start = m_pending.size();
    m_pending.resize(start + size_t(frames - first));
    float *out = m_pending.data() + start;
    if (format.sampleFormat == CaptureInputFormat::SampleFormat::float32 && format.channelCount == 1) {
        std::memcpy(out, data + first * 4, size_t(frames - first) * sizeof(float));
    } else {
        // Samples are interleaved, so in stereo the first channel of frame 10 is sample 20.
        for (qint64 frame = first; frame < frames; ++frame)
            *out++ = format.sampleAt(data, frame * format.channelCount);
    }
    // Drops the oldest overflow: 8000 pending plus 480 new ones make 8480, so the first 288 go.
    if (qsizetype(m_pending.size()) > kMaxPending)
        m_pending.erase(m_pending.begin(), m_pending.end() - kMaxPending);
}

double LiveSpectrumFeed::drain(std::vector<float> &samples)
{
    const QMutexLocker locker(&m_lock);
    samples.assign(m_pending.begin(), m_pending.end());
    m_pending.clear();
    return m_sampleRate;
}

void LiveSpectrumFeed::setEnabled(bool enabled)
{
    const QMutexLocker locker(&m_lock);
    m_enabled = enabled;
    if (!enabled) {
        m_pending.clear();
        m_sampleRate = 0.0;
    }
}

bool LiveSpectrumFeed::isEnabled() const
{
    const QMutexLocker locker(&m_lock);
    return m_enabled;
}

} // namespace pelko

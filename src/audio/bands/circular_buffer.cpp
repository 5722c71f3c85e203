/*
 * Keeps the latest samples in a fixed ring and copies them out in time order. m_writeIndex is the
 * next slot to write, which in a full ring holds the oldest sample; m_count tells snapshot whether
 * the ring is full.
 */
#include "audio/bands/circular_buffer.h"

#include <algorithm>

namespace pelko {

CircularBuffer::CircularBuffer(int capacity)
    : m_buffer(size_t(std::max(capacity, 1)), 0.0f)
{
}

void CircularBuffer::write(std::span<const float> samples)
{
    const size_t size = m_buffer.size();
    // Only the newest `capacity` samples can stay.
    if (samples.size() > size) {
        // Advances the index past the skipped samples as if they had been written: with size 4,
        // index 1 and 6 samples it becomes 3.
        m_writeIndex = int((size_t(m_writeIndex) + samples.size() - size) % size);
        samples = samples.last(size);
        m_count = int(size);
    }
    size_t index = size_t(m_writeIndex);
    for (float sample : samples) {
        m_buffer[index] = sample;
        if (++index == size)
            index = 0;
    }
    m_writeIndex = int(index);
    m_count = int(std::min(size, size_t(m_count) + samples.size()));
}

std::vector<float> CircularBuffer::snapshot() const
{
    std::vector<float> out;
    snapshot(out);
    return out;
}

void CircularBuffer::snapshot(std::vector<float> &out) const
{
    const size_t size = m_buffer.size();
    out.resize(size);
    // Until the ring is full its samples start at slot 0. Zeros go in front, so the newest sample
    // still ends the window.
    if (size_t(m_count) < size) {
        const size_t padding = size - size_t(m_count);
        std::fill_n(out.begin(), padding, 0.0f);
        std::copy_n(m_buffer.begin(), m_count, out.begin() + padding);
        return;
    }
    const auto split = m_buffer.begin() + m_writeIndex;
    std::copy(split, m_buffer.end(), out.begin());
    std::copy(m_buffer.begin(), split, out.begin() + (m_buffer.end() - split));
}

void CircularBuffer::reset()
{
    std::fill(m_buffer.begin(), m_buffer.end(), 0.0f);
    // The index must return to 0 with the count, because a partly filled snapshot reads from slot
    // 0.
    m_writeIndex = 0;
    m_count = 0;
}

} // namespace pelko

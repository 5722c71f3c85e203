#pragma once
// The latest samples, written in place: a fixed ring that never grows.
#include <span>
#include <vector>

namespace pelko {

class CircularBuffer
{
public:
    // At least one slot, all zero.
    explicit CircularBuffer(int capacity);

    int capacity() const { return int(m_buffer.size()); }
    int count() const { return m_count; }
    void write(std::span<const float> samples);
    // `capacity` samples, oldest first: zeros in front until the ring has filled once.
    std::vector<float> snapshot() const;
    // The same into `out`, reusing its storage.
    void snapshot(std::vector<float> &out) const;
    void reset();

private:
    std::vector<float> m_buffer;
    int m_writeIndex = 0;
    int m_count = 0;
};

} // namespace pelko

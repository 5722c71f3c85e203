/*
 * Serves the composed timeline as PCM bytes by rendering each request on demand. readData() turns
 * the byte position into a frame, has fill() mix in the segments that overlap the request, and
 * converts the floats to 16-bit samples. Frames no segment covers keep their initial zero, which
 * is how gaps become silence.
 */
#include "audio/playback/timeline_device.h"

#include "audio/playback/segment_reader.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace pelko {

TimelineDevice::TimelineDevice(ComposedTimeline timeline, QObject *parent)
    : QIODevice(parent), m_timeline(std::move(timeline))
{
    // Unbuffered, so that pos() is exactly what the sink has taken.
    open(QIODevice::ReadOnly | QIODevice::Unbuffered);
}

TimelineDevice::~TimelineDevice() = default;

void TimelineDevice::seekFrame(qint64 frame)
{
    seek(std::clamp<qint64>(frame, 0, m_timeline.frames) * kBytesPerFrame);
}

qint64 TimelineDevice::bytesAvailable() const
{
    return std::max<qint64>(size() - pos(), 0) + QIODevice::bytesAvailable();
}

qint64 TimelineDevice::readData(char *data, qint64 maxSize)
{
    const qint64 frame = pos() / kBytesPerFrame;
    // Whole frames are served, so a request for 5 bytes yields 2 frames. At the end of the
    // timeline the count is zero.
    const qint64 count = std::min(maxSize / kBytesPerFrame, m_timeline.frames - frame);
    if (count <= 0)
        return 0;
    std::vector<float> samples(size_t(count), 0.0f);
    fill(frame, samples.data(), count);
    auto *out = reinterpret_cast<qint16 *>(data);
    // Clamped before scaling, since a decoded peak above 1.0 would not fit in 16 bits.
    for (qint64 i = 0; i < count; ++i)
        out[i] = qint16(std::lround(std::clamp(samples[size_t(i)], -1.0f, 1.0f) * 32767.0f));
    return count * kBytesPerFrame;
}

qint64 TimelineDevice::writeData(const char *, qint64)
{
    return -1;
}

void TimelineDevice::fill(qint64 frame, float *out, qint64 count)
{
    const qint64 end = frame + count;
    for (qsizetype index = 0; index < m_timeline.segments.size(); ++index) {
        const TimelineSegment &segment = m_timeline.segments.at(index);
        // The part of the request inside this segment. For frames 47900 to 48100 and a segment
        // starting at 48000, 100 frames are read from file offset 0 and written 100 frames into
        // the output.
        const qint64 from = std::max(frame, segment.startFrame);
        const qint64 to = std::min(end, segment.startFrame + segment.frames);
        if (from >= to)
            continue;
        if (m_openSegment != index) {
            m_reader = SegmentReader::open(segment);
            // Recorded even if opening failed, so a missing file is not reopened on each read
            // while it is playing.
            m_openSegment = index;
        }
        if (m_reader)
            m_reader->read(from - segment.startFrame, out + (from - frame), to - from);
    }
}

} // namespace pelko

#pragma once
// The composed timeline as a stream of 16-bit mono PCM at 48 kHz for an audio sink: each file's audio where it
// is placed, zeros in the gaps. Random access, exact to the frame; files are opened when playback reaches them.
#include "audio/playback/playback_timeline.h"

#include <QIODevice>
#include <memory>

namespace pelko {

class SegmentReader;

class TimelineDevice : public QIODevice
{
    Q_OBJECT
public:
    static constexpr qint64 kBytesPerFrame = 2;

    explicit TimelineDevice(ComposedTimeline timeline, QObject *parent = nullptr);
    ~TimelineDevice() override;

    const ComposedTimeline &timeline() const { return m_timeline; }
    qint64 framePosition() const { return pos() / kBytesPerFrame; }
    // Clamped to the timeline.
    void seekFrame(qint64 frame);

    bool isSequential() const override { return false; }
    qint64 size() const override { return m_timeline.frames * kBytesPerFrame; }
    qint64 bytesAvailable() const override;

protected:
    qint64 readData(char *data, qint64 maxSize) override;
    qint64 writeData(const char *data, qint64 maxSize) override;

private:
    void fill(qint64 frame, float *out, qint64 count);

    ComposedTimeline m_timeline;
    // Only the file being played is kept open.
    qsizetype m_openSegment = -1;
    std::unique_ptr<SegmentReader> m_reader;
};

} // namespace pelko

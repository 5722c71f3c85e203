#pragma once
// Hands raw microphone samples from the capture thread to the spectrum on the main thread. The capture sink
// pushes every block it receives; the spectrum's display loop enables the feed while it runs, drains it once per
// tick, and disables it when it stops. While disabled a push costs one lock and nothing else.
//
// One lock guards the pending samples; it is held only for the copy in or out.
#include <QMutex>
#include <QtGlobal>
#include <vector>

namespace pelko {

struct CaptureInputFormat;

class LiveSpectrumFeed
{
public:
    // About 170 ms at 48 kHz: several ticks of the display loop, so a stalled main thread cannot make it grow.
    static constexpr qsizetype kMaxPending = 8192;

    // The one feed of the process, made on first use and never destroyed.
    static LiveSpectrumFeed &shared();

    LiveSpectrumFeed();

    // Capture thread: one block of interleaved frames in `format`. Only the first channel is kept, one value per
    // frame; a block at a new sample rate drops what is pending from the old one. Ignored while disabled.
    void push(const char *data, qint64 frames, const CaptureInputFormat &format);
    // Main thread: moves the pending samples, oldest first, into `samples` (reusing its storage, as the feed
    // keeps its own) and gives their sample rate; 0 before the first block.
    double drain(std::vector<float> &samples);
    // Enabling starts accepting blocks; disabling drops what is pending and forgets the rate.
    void setEnabled(bool enabled);
    bool isEnabled() const;

private:
    mutable QMutex m_lock;
    std::vector<float> m_pending;
    double m_sampleRate = 0.0;
    bool m_enabled = false;
};

} // namespace pelko

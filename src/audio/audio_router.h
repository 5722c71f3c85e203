#pragma once
// Hands every captured buffer to the live engine of the moment, or holds it while no engine listens, so that an
// engine that connects late still receives what was said meanwhile. On the way the voice gain lifts quiet speech
// for the engine (the part file keeps the audio as captured), and the speech detector sees every buffer.
//
// route() runs on the capture thread; everything else on the main thread. One lock guards the router; an engine's
// append() runs under it, so attaching, holding and detaching are atomic with respect to the flow of buffers.
#include "audio/audio_buffer.h"
#include "core/stored_settings.h"

#include <QMutex>
#include <memory>
#include <optional>
#include <vector>

namespace pelko {

class LiveTranscriber;
class SpeechActivityDetector;

// The voice gain's state: a smoothed amplification that rises slowly towards what quiet speech needs and falls
// quickly for loud input. It carries over from one recording to the next.
struct AutoGain {
    float gain = 1.0f;

    // Amplifies the buffer's first channel in place, never past 95 % of full scale, and updates the gain.
    void apply(AudioBuffer &buffer);
};

class AudioRouter
{
public:
    // 30 s at 16 kHz: a hold accepts buffers while at most one frame less is held.
    static constexpr quint64 maxHeldFrames = 480000;

    // `speech` may be none: then no detector is fed.
    explicit AudioRouter(std::shared_ptr<SpeechActivityDetector> speech = {});
    ~AudioRouter();

    SpeechActivityDetector *speech() const { return m_speech.get(); }

    // Capture thread: one buffer from the sink.
    void route(const AudioBuffer &buffer);
    // Makes `engine` the target and hands it the held audio first. Gives the recording position at which the
    // engine's audio begins: where the hold began, or `position` when nothing was held.
    double attach(std::shared_ptr<LiveTranscriber> engine, double position);
    // No target, no ring; starts holding from `from` unless a hold runs already (it keeps its buffers and start).
    void beginHolding(double from);
    // No target; starts holding from `from` unless a hold runs; from now on keeps only about the newest `seconds`.
    void holdKeepingLast(double from, double seconds);
    // No target; drops what is held and starts a new hold from `from` that keeps about the newest `seconds`.
    void holdFreshKeepingLast(double from, double seconds);
    // No target, no hold, nothing held.
    void detach();

    // What the router holds, read under its lock.
    struct Snapshot {
        bool hasTarget = false;
        bool holding = false;
        qsizetype heldBuffers = 0;
        quint64 heldFrames = 0;
        double heldOffset = 0.0;
        std::optional<quint64> ringFrames;
        float gain = 1.0f;
    };
    Snapshot snapshot() const;

private:
    void startHold(double from, bool fresh, std::optional<double> ringSeconds);
    static quint64 ringFramesFor(double seconds);

    mutable QMutex m_lock;
    std::shared_ptr<LiveTranscriber> m_target;
    bool m_holding = false;
    std::vector<AudioBuffer> m_held;
    quint64 m_heldFrames = 0;
    double m_heldOffset = 0.0;
    std::optional<quint64> m_ringFrames;
    AutoGain m_gain;
    const std::shared_ptr<SpeechActivityDetector> m_speech;
};

} // namespace pelko

// The capture path behind the sink's callbacks: buffers to the audio router on the capture thread, levels through
// the level gate to the meter on the main thread.
#include "recording/recording_controller.h"

#include "audio/audio_capture_sink.h"
#include "core/clock.h"

#include <QCoreApplication>

namespace pelko {

void RecordingController::installCaptureCallbacks(AudioCaptureSink &sink)
{
    // The capture thread holds the router and the gate weakly and never touches the controller itself: a level
    // is carried to the main thread, where the guard is checked.
    const std::weak_ptr<AudioRouter> router = m_audioRouter;
    sink.onBuffer = [router](const AudioBuffer &buffer) {
        if (const std::shared_ptr<AudioRouter> live = router.lock())
            live->route(buffer);
    };
    const std::weak_ptr<FlagBox> gate = m_levelGate;
    const QPointer<RecordingController> guard(this);
    sink.onLevel = [gate, guard](float level) {
        const std::shared_ptr<FlagBox> liveGate = gate.lock();
        if (!liveGate || (level != 0.0f && !liveGate->value()))
            return;
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [guard, level] {
                if (guard)
                    guard->pushLevel(level);
            },
            Qt::QueuedConnection);
    };
}

void RecordingController::pushLevel(float level)
{
    const Date now = Clock::shared().now();
    float pushed = 0.0f;
    if (level != 0.0f) {
        if (m_phase != Phase::recording || !isAppVisible())
            return;
        if (now.timeIntervalSince(m_lastLevelPush) < kLevelRedrawInterval) {
            m_heldPeak = std::max(m_heldPeak, level);
            return;
        }
        pushed = std::max(level, m_heldPeak);
    }
    m_heldPeak = 0.0f;
    m_lastLevelPush = now;
    m_levels.removeFirst();
    m_levels.append(pushed);
    Q_EMIT levelsChanged();
}

} // namespace pelko

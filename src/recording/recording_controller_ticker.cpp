// The ticker of a running recording: the recording time shown, the watch on audio reaching the part file, and the
// regular rewrite of "session.json" that the recovery at launch reads. It slows down while the window is hidden.
// The automatic pauses live here as well: storage full, microphone stopped, an interruption or a lost input.
#include "recording/recording_controller.h"

#include "core/bilingual_text.h"
#include "core/clock.h"
#include "core/localized_text.h"
#include "core/snackbar_center.h"
#include "model/meeting_project.h"
#include "recording/recording_store.h"

#include <QCoreApplication>
#include <cmath>

using namespace Qt::StringLiterals;

namespace pelko {

namespace recording_controller_ticker_detail {

QString storageFullText()
{
    return bilingualText(u"已暂停：录音写不进存储空间。请清出一些空间，再点「继续」。"_s,
                         u"Paused: the recording couldn’t be saved. Free up some storage, then click Resume."_s);
}

QString microphoneStoppedText()
{
    return bilingualText(u"已暂停：麦克风停了。点「继续」重新打开"_s,
                         u"Paused: the microphone stopped. Click Resume to turn it back on"_s);
}

QString interruptedText()
{
    return bilingualText(u"已暂停：被来电或其他 App 打断"_s, u"Paused: interrupted by a call or another app"_s);
}

// How long the notice of an input that went away stays.
constexpr double kInputSwitchSeconds = 8.0;

QString inputSwitchedText(const AudioCaptureSink::InputSwitch &change)
{
    // The two-argument form of arg() fills both places in one pass, so a device name that itself
    // contains "%2" is not filled in again.
    return bilingualText(u"「%1」断开了，现在用「%2」继续录音。"_s.arg(change.lost, change.now),
                         LocalizedText(u"“%@” was disconnected. Recording continues with “%@”."_s,
                                       {change.lost, change.now}));
}

} // namespace recording_controller_ticker_detail

void RecordingController::startTicker()
{
    // A new generation makes a call that is still scheduled from an earlier start return without
    // ticking, so two chains of ticks do not run side by side.
    ++m_tickerGeneration;
    scheduleTick();
}

void RecordingController::cancelTicker()
{
    // Both steps matter: dropping the handle lets go of the scheduled call, and the new generation
    // stops a tick that is running now from scheduling the next one.
    ++m_tickerGeneration;
    m_ticker.reset();
}

void RecordingController::scheduleTick()
{
    // The number is copied into the callback and compared with the member later. Scheduled under
    // 4, a callback that finds 5 does nothing.
    const quint64 generation = m_tickerGeneration;
    // Each call fires once and schedules its successor, so the period is chosen anew every time
    // and a change of visibility counts from the next scheduling.
    m_ticker = Clock::shared().callAfter(tickPeriod(), this, [this, generation] {
        if (generation != m_tickerGeneration)
            return;
        tick();
        // Checked a second time because the work in tick() may itself cancel or restart the
        // ticker; scheduling regardless would revive a cancelled chain or add a second one.
        if (generation == m_tickerGeneration)
            scheduleTick();
    });
}

std::chrono::milliseconds RecordingController::tickPeriod() const
{
    // Even with the window hidden, the normal period is kept while one of the quiet states or the
    // prewarm trigger is set.
    if (isAppVisible() || m_quietPaused || m_quietReconnecting || m_prewarmTrigger)
        return kTickPeriod;
    return kHiddenTickPeriod;
}

double RecordingController::writtenSeconds() const
{
    // The frame count covers the current sink alone, so the offset of the current part is added:
    // 90 seconds of offset and 10 seconds of frames give 100. Without a sink the offset is the
    // result.
    return m_partOffset + (m_sink ? double(m_sink->framesWritten()) / double(AudioBuffer::kCaptureSampleRate) : 0.0);
}

void RecordingController::tick()
{
    const bool visible = isAppVisible();
    // Set before the early return, so the level gate follows the window's visibility even when
    // there is no sink or project.
    m_levelGate->setValue(visible);
    if (!m_sink || !m_project)
        return;
    // Health comes first, so a pause caused by failed writes or a stall has taken effect before
    // the quiet check and the displayed time.
    checkCaptureHealth();
    quietTick();
    if (!m_awaitingSoniox.isEmpty())
        releaseOverdueSonioxLines(kSonioxWaitSeconds);

    const double recorded = writtenSeconds();
    // A hidden window is redrawn for the recording time at most every few seconds.
    if (visible || std::abs(recorded - m_elapsed) >= kHiddenElapsedStep)
        setElapsed(recorded);

    // writeSessionFile() moves m_lastSessionWrite on, which starts the next interval.
    if (Clock::shared().now().timeIntervalSince(m_lastSessionWrite) > kSessionWriteInterval) {
        // The part gets its own length, without m_partOffset, because the file describes each part
        // separately. It is brought up to date just before writing, so that a recovery finds a
        // recent length.
        if (!m_parts.isEmpty())
            m_parts.last().duration = double(m_sink->framesWritten()) / double(AudioBuffer::kCaptureSampleRate);
        writeSessionFile();
    }
}

void RecordingController::checkCaptureHealth()
{
    namespace detail = recording_controller_ticker_detail;
    if (m_phase != Phase::recording || !m_sink) {
        // No real frame count gives a negative time, so the first check after recording goes on
        // sees a change and starts the stall clock afresh. Time spent paused is thus not taken for
        // a stall.
        m_lastWrittenSeconds = -1.0;
        return;
    }
    if (m_sink->failedWrites() >= kFailedWritesBeforePause) {
        // The count is cleared before the pause; otherwise the first check after Resume would find
        // the old failures and pause again at once.
        m_sink->resetFailedWrites();
        pauseAutomatically(detail::storageFullText());
        return;
    }
    const Date now = Clock::shared().now();
    const double written = double(m_sink->framesWritten()) / double(AudioBuffer::kCaptureSampleRate);
    // Exact comparison is right here: the same frame count gives the same value, so a difference
    // means that new frames were written.
    if (written != m_lastWrittenSeconds) {
        m_lastWrittenSeconds = written;
        m_lastWrittenChange = now;
        return;
    }
    if (now.timeIntervalSince(m_lastWrittenChange) > kStallSeconds) {
        // The stall clock counts again from the restart.
        m_lastWrittenChange = now;
        // A stall leads to one restart of the capture first, and the recording is paused if that
        // restart reports failure. If it succeeds but no frames follow, another restart is tried
        // after a further kStallSeconds.
        if (!m_sink->restart(false))
            pauseAutomatically(detail::microphoneStoppedText());
    }
}

void RecordingController::pauseAutomatically(const QString &reason)
{
    pause();
    // The pause clears any earlier reason, so the reason comes after it.
    setAutoPauseReason(reason);
}

void RecordingController::handleCaptureEvent(AudioCaptureSink::CaptureEvent event)
{
    namespace detail = recording_controller_ticker_detail;
    using Kind = AudioCaptureSink::CaptureEventKind;
    switch (event.kind) {
    case Kind::interrupted:
        // A recording that was already paused is left alone, so the end of the interruption does
        // not resume what the user had stopped.
        if (m_phase == Phase::recording) {
            pauseAutomatically(detail::interruptedText());
            // Set after the pause, and for this kind of pause alone; the other automatic pauses
            // here wait for the user.
            m_resumeWhenInterruptionEnds = true;
        }
        return;
    case Kind::inputLost:
        if (m_phase == Phase::recording)
            pauseAutomatically(bilingualText(
                u"已暂停：耳机断开了。点「继续」用这台设备的麦克风接着录"_s,
                u"Paused: headphones disconnected. Click Resume to keep recording with this device’s mic"_s));
        return;
    case Kind::restarted:
        // A restart is not a stall, so the stall clock starts again even when the input did not
        // change.
        m_lastWrittenChange = Clock::shared().now();
        // Capture goes on from another input without a break: only the sound changes, so the user is told.
        if (event.switched && (m_phase == Phase::recording || m_phase == Phase::paused))
            SnackbarCenter::shared().show(detail::inputSwitchedText(*event.switched), {},
                                          detail::kInputSwitchSeconds);
        return;
    case Kind::restartFailed:
        if (m_phase == Phase::recording)
            pauseAutomatically(detail::microphoneStoppedText());
        return;
    case Kind::interruptionEnded:
        if (m_phase != Phase::paused || !m_resumeWhenInterruptionEnds)
            return;
        // Cleared before resuming, so that a second end event does not resume a pause made later.
        m_resumeWhenInterruptionEnds = false;
        if (event.shouldResume) {
            resume();
            // If resume() did not bring the phase back to recording, the notice below asks the
            // user to do it, the same as when the event advises against resuming.
            if (m_phase == Phase::recording)
                return;
        }
        setAutoPauseReason(bilingualText(u"打断结束了。点「继续」接着录（还是这一条）"_s,
                                         u"The interruption ended. Click Resume to keep recording this one"_s));
        return;
    }
}

void RecordingController::installCaptureEvents(AudioCaptureSink &sink)
{
    // Events may come from any thread; they are handled on the main thread while the controller lives.
    const QPointer<RecordingController> guard(this);
    sink.onEvent = [guard](AudioCaptureSink::CaptureEvent event) {
        // The call goes through the application object, which lives on the main thread, and the
        // guard is first tested there. Testing it on the calling thread could race with the
        // controller's destruction. Being queued, an event raised on the main thread also waits
        // until the current call has returned.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [guard, event] {
                if (guard)
                    guard->handleCaptureEvent(event);
            },
            Qt::QueuedConnection);
    };
}

void RecordingController::appBecameVisible()
{
    m_levelGate->setValue(true);
    // The latest volatile text may be ahead of the shown one, so it is caught up now instead of at
    // the next change.
    if (m_volatileText != m_latestVolatile)
        setVolatileText(m_latestVolatile);
    refreshElapsed();
}

void RecordingController::refreshElapsed()
{
    const bool recordingPhase = m_phase == Phase::recording || m_phase == Phase::paused || m_phase == Phase::stopping;
    if (!recordingPhase || !m_sink)
        return;
    const double recorded = writtenSeconds();
    // The shown time is moved forward here but not back, and the minimum step for a hidden window
    // does not apply.
    if (recorded > m_elapsed)
        setElapsed(recorded);
}

void RecordingController::writeSessionFile()
{
    if (!m_project)
        return;
    // One reading of the clock serves both the file and the interval checked in tick(), so the two
    // agree on when the last write happened.
    m_lastSessionWrite = Clock::shared().now();
    RecordingStore::writeSession(m_project->id(), RecordingStore::Session{m_project->statusRaw(), m_parts,
                                                                          m_lastSessionWrite,
                                                                          m_summarySource.toRaw(), m_ending});
}

} // namespace pelko

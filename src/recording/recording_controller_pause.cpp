// Interrupting a recording without ending it: the user's pause and the automatic ones, resuming on the same part
// file or, for a recording restored from disk, into a new part, and the save as "interrupted" when the
// application quits.
#include "recording/recording_controller.h"

#include "audio/live_transcriber.h"
#include "audio/speech_activity_detector.h"
#include "core/bilingual_text.h"
#include "core/clock.h"
#include "library/library_store.h"
#include "model/meeting_project.h"
#include "processing/translation_center.h"

using namespace Qt::StringLiterals;

namespace pelko {

namespace recording_controller_pause_detail {

QCoro::Task<> finishDetached(std::shared_ptr<LiveTranscriber> engine)
{
    co_await engine->finish();
}

// The engine stays installed across the pause; the one installed when the flush runs is flushed.
QCoro::Task<> flushInstalled(QPointer<RecordingController> guard)
{
    if (!guard || !guard->transcriber())
        co_return;
    co_await guard->transcriber()->flush();
}

} // namespace recording_controller_pause_detail

void RecordingController::pause()
{
    namespace detail = recording_controller_pause_detail;
    if (m_phase != Phase::recording || !m_sink)
        return;
    ++m_connectionGeneration;
    // An automatic pause gives its reason after this.
    setAutoPauseReason(std::nullopt);
    m_resumeWhenInterruptionEnds = false;
    m_sink->stop();
    setPhase(Phase::paused);
    setTranslationRunnerPaused(true);
    if (m_project)
        m_project->setStatusRaw(u"paused"_s);

    if (const auto held = m_joiner.flush())
        commitSegment(held->text, held->start, held->end, held->speaker);
    refreshVolatile();
    m_rawVolatile.clear();
    publishVolatile(QString());
    updateLastPartDuration();
    saveProgress();

    if (m_quietPaused || m_quietReconnecting) {
        m_audioRouter->detach();
        resetQuietState();
    }
    if (SpeechActivityDetector *speech = m_audioRouter->speech())
        speech->setActive(false);

    if (m_activeEngine != LiveTranscriptionEngine::onDevice) {
        // A cloud connection is not kept open through a pause; resume connects afresh once this one is done.
        m_audioRouter->detach();
        if (m_transcriber)
            m_closingTask.emplace(detail::finishDetached(std::exchange(m_transcriber, nullptr)));
    } else if (m_transcriber) {
        // The device engine stays the router's target; it gets no audio until capture runs again.
        (void)detail::flushInstalled(this);
    } else {
        m_audioRouter->detach();
    }
    if (m_services.recordingPaused)
        m_services.recordingPaused();
}

void RecordingController::resume()
{
    if (m_pendingResume) {
        const PendingResume pending = *std::exchange(m_pendingResume, std::nullopt);
        // Runs on by itself; its outcome shows in the phase and errorMessage().
        (void)beginCapture(pending.project, nullptr, pending.context, pending.center, std::nullopt, std::nullopt);
        return;
    }
    if (m_phase != Phase::paused || !m_sink)
        return;
    ++m_connectionGeneration;
    const bool engineInstalled = m_transcriber != nullptr;
    if (!engineInstalled) {
        if (!m_cloudOffForThisRecording) {
            // The cloud gets a fresh try.
            setOnDeviceReason(std::nullopt);
            setTranscriptionWarning(std::nullopt);
            setCloudFallbackWarned(false);
        }
        m_audioRouter->beginHolding(writtenSeconds());
    }
    if (!m_sink->isCapturing()) {
        const std::expected<void, AudioEngineError> started = m_sink->startEngine();
        if (!started) {
            if (!engineInstalled)
                m_audioRouter->detach();
            setErrorMessage(appLocalized(CatalogueKey(u"无法继续录音：%@"_s, {started.error().description()})));
            return;
        }
        m_sink->setCapturing(true);
        m_sink->observeConfigurationChanges();
    }
    setAutoPauseReason(std::nullopt);
    m_resumeWhenInterruptionEnds = false;
    m_lastWrittenChange = Clock::shared().now();
    setPhase(Phase::recording);
    setTranslationRunnerPaused(false);
    if (m_project)
        m_project->setStatusRaw(u"recording"_s);
    saveProgress();
    if (!engineInstalled && m_project) {
        const SpeechLanguage language =
            SpeechLanguage::fromRaw(m_project->speechLanguageRaw()).value_or(SpeechLanguage::enUS);
        (void)connectAfterClosing(language);
    }
}

QCoro::Task<> RecordingController::connectAfterClosing(SpeechLanguage language)
{
    const QPointer<RecordingController> guard(this);
    // Two cloud connections of one recording never overlap.
    if (m_closingTask)
        co_await *m_closingTask;
    if (!guard)
        co_return;
    co_await connectLiveEngine(language);
}

void RecordingController::pauseForQuit()
{
    if (!isActive() || !m_project)
        return;
    // Nothing may be written after the quit's save: a tick would take the closed part for a stalled microphone
    // and save the recording as "paused" again.
    cancelTicker();
    if (m_phase != Phase::starting) {
        if (m_sink)
            m_sink->stop();
        m_audioRouter->detach();
        if (m_sink)
            m_sink->closeFile();
    }
    // Words that wait for the end of their sentence would not survive the quit: they become a line now.
    if (const auto held = m_joiner.flush())
        commitSegment(held->text, held->start, held->end, held->speaker);
    updateLastPartDuration();
    m_project->setTranscript(m_segments);
    refreshElapsed();
    m_project->setDurationSeconds(m_elapsed);
    m_project->setStatusRaw(u"interrupted"_s);
    m_project->setStatusMessage(
        appLocalized(u"录音已暂停（退出 App 时自动保存）。点开可以继续录音，或者结束并生成总结。"_s));
    m_project->refreshSearchText();
    // "session.json" says "interrupted" too, so the next launch does not take the recording for a crashed one.
    saveProgress();
}

void RecordingController::prepareResume(MeetingProject *project, LibraryStore *context, TranslationCenter *center)
{
    if (!project || isActive() || m_phase == Phase::stopping)
        return;
    loadSummarySource(*project);
    setProject(project);
    setContext(context);
    m_translationCenter = center;
    setTimerOffset(0.0);
    setSegments(project->transcript());
    setTranslations(storedTranslations(*project));
    setTranslationOffered(project->translationEnabled() || !m_translations.isEmpty());
    setParts(project->recordingParts());
    setElapsed(project->durationSeconds());
    m_joiner = SentenceJoiner();
    m_joinerFlush.reset();
    m_rawVolatile.clear();
    publishVolatile(QString());
    setErrorMessage(std::nullopt);
    setTranscriptionWarning(std::nullopt);
    setOnDeviceReason(std::nullopt);
    setEngineReady(false);
    m_hasUnheardAudio = false;
    m_pendingResume = PendingResume{project, context, center};
    project->setStatusRaw(u"paused"_s);
    if (context)
        (void)context->save();
    setPhase(Phase::paused);
}

void RecordingController::dropPendingResume()
{
    if (m_phase != Phase::paused || m_sink || !m_pendingResume)
        return;
    m_pendingResume.reset();
    setProject(nullptr);
    setSegments({});
    setTranslations({});
    setParts({});
    setElapsed(0.0);
    setPhase(Phase::idle);
}

void RecordingController::updateLastPartDuration()
{
    if (!m_sink || m_parts.isEmpty())
        return;
    m_parts.last().duration = double(m_sink->framesWritten()) / double(AudioBuffer::kCaptureSampleRate);
    if (m_project)
        m_project->setRecordingParts(m_parts);
}

} // namespace pelko

/*
 * Builds the controller and carries it between phases and back to a clean idle state. Two
 * function-local statics serve the whole process: a pointer to the newest controller and the
 * system activity. Phase changes go through setPhase(), which stores the phase, brings the
 * activity in line and only then announces the change. reset() works from the recording's data
 * down to the live connection and leaves the phase for last.
 */
#include "recording/recording_controller.h"

#include "audio/audio_capture_sink.h"
#include "audio/audio_input.h"
#include "audio/live_transcriber.h"
#include "audio/speech_activity_detector.h"
#include "core/clock.h"
#include "core/grapheme_text.h"
#include "library/library_store.h"
#include "model/meeting_project.h"
#include "platform/process_activity.h"
#include "processing/translation_center.h"
#include "processing/translation_runner.h"

namespace pelko {

namespace recording_controller_detail {

QPointer<RecordingController> &sharedController()
{
    static QPointer<RecordingController> controller;
    return controller;
}

// One activity for the whole process, begun and ended on the main thread only.
std::unique_ptr<ProcessActivity> &systemActivity()
{
    static std::unique_ptr<ProcessActivity> activity;
    return activity;
}

} // namespace recording_controller_detail

// m_services is declared before m_audioRouter and so is filled first. The router must read the
// detector from the member, as the parameter has been moved from by then.
RecordingController::RecordingController(Services services)
    : m_services(std::move(services)),
      m_audioRouter(std::make_shared<AudioRouter>(m_services.speechDetector)),
      m_lastWrittenChange(Clock::shared().now()),
      m_lastCloudTextAt(Clock::shared().now())
{
    // A later controller takes this place. When it is destroyed the pointer turns null, even if an
    // earlier controller still lives.
    recording_controller_detail::sharedController() = this;
    // The engine bindings have already checked which recording the text belongs to.
    connect(this, &RecordingController::finalTextArrived, this, &RecordingController::receiveFinal);
    connect(this, &RecordingController::volatileTextArrived, this, &RecordingController::receiveVolatile);
}

// Defined here because the header only forward-declares types it holds in unique_ptr, and deleting
// them needs their full definitions.
RecordingController::~RecordingController() = default;

RecordingController *RecordingController::shared()
{
    return recording_controller_detail::sharedController().data();
}

bool RecordingController::holdsSystemActivity()
{
    return recording_controller_detail::systemActivity() != nullptr;
}

bool RecordingController::isActive() const
{
    return m_phase == Phase::starting || m_phase == Phase::recording || m_phase == Phase::paused;
}

double RecordingController::recordedSeconds() const
{
    // The sink counts the current part's frames alone: with 60 seconds in earlier parts and ten
    // seconds of frames the result is 70.
    if (m_sink)
        return m_partOffset + double(m_sink->framesWritten()) / double(AudioBuffer::kCaptureSampleRate);
    return m_elapsed;
}

qint64 RecordingController::transcriptCharacterCount() const
{
    return characterCount(m_segments);
}

qint64 RecordingController::characterCount(const QList<TranscriptSegment> &lines)
{
    qint64 count = 0;
    // Each line is trimmed by itself and nothing is counted between lines: "ab " and " c" give 3.
    for (const TranscriptSegment &segment : lines)
        count += graphemeCount(segment.text.trimmed());
    return count;
}

qint64 RecordingController::shownCharacterCount() const
{
    // Reads m_latestVolatile because m_volatileText may lag behind while the window is hidden.
    return transcriptCharacterCount() + graphemeCount(m_latestVolatile.trimmed());
}

bool RecordingController::translationOn() const
{
    if (m_translationOffered)
        return true;
    return m_project && m_project->translationEnabled();
}

void RecordingController::reset()
{
    if (m_phase != Phase::finished && m_phase != Phase::idle)
        return;
    // Lines that arrived after the stop are saved before the recording is let go.
    keepLateWords();
    // Must follow keepLateWords(), which still needs the project to save into.
    setProject(nullptr);
    m_takenOver.reset();
    setTimerOffset(0.0);
    setSegments({});
    setTranslations({});
    dropTranslationRunner();
    m_pendingTranslations.clear();
    m_translationRetry.reset();
    m_joiner = SentenceJoiner();
    m_joinerFlush.reset();
    m_rawVolatile.clear();
    publishVolatile(QString());
    setElapsed(0.0);
    clearMessagesAndLiveConnection();
    // Comes last so that slots of phaseChanged find the old recording's state already cleared.
    setPhase(Phase::idle);
}

void RecordingController::clearMessagesAndLiveConnection()
{
    setErrorMessage(std::nullopt);
    setTranscriptionWarning(std::nullopt);
    setOnDeviceReason(std::nullopt);
    setEngineReady(false);
    m_hasUnheardAudio = false;
    setCloudFallbackWarned(false);
    setCloudOffForThisRecording(false);
    cancelReconnect();
    resetQuietState();
}

void RecordingController::setPhase(Phase phase)
{
    const Phase previous = m_phase;
    m_phase = phase;
    // Recording again (a continued recording) takes back an earlier end.
    if (phase == Phase::starting || phase == Phase::recording)
        m_ending.reset();
    updateSystemActivity(previous);
    if (phase != previous)
        Q_EMIT phaseChanged(phase);
}

void RecordingController::updateSystemActivity(Phase previous)
{
    // Pausing wakes the loops as resuming does, since both phases are active and differ; assigning
    // the same phase again or moving to stopping does not.
    if (m_phase != previous && isActive())
        Q_EMIT relayLoopsWakeRequested();
    std::unique_ptr<ProcessActivity> &activity = recording_controller_detail::systemActivity();
    // Paused holds nothing: a paused recording may be napped like any idle program.
    const bool wanted = m_phase == Phase::starting || m_phase == Phase::recording || m_phase == Phase::stopping;
    // An activity already held is kept, so going from starting to recording leaves no gap in it.
    if (wanted && !activity)
        activity = std::make_unique<ProcessActivity>(kActivityReason);
    else if (!wanted)
        activity.reset();
}

void RecordingController::setProject(MeetingProject *project)
{
    // A project deleted meanwhile already reads as null here, so setting null after that emits
    // nothing.
    if (m_project == project)
        return;
    m_project = project;
    Q_EMIT projectChanged();
}

MeetingProject *RecordingController::project() const
{
    return m_project;
}

LibraryStore *RecordingController::context() const
{
    return m_context;
}

void RecordingController::setContext(LibraryStore *context)
{
    m_context = context;
}

void RecordingController::setSink(std::shared_ptr<AudioCaptureSink> sink)
{
    m_sink = std::move(sink);
}

std::shared_ptr<AudioCaptureSink> RecordingController::makeSink() const
{
    // Calling an empty std::function throws, so a missing factory is turned into a null source.
    return std::make_shared<AudioCaptureSink>(m_services.makeCaptureSource ? m_services.makeCaptureSource()
                                                                           : nullptr);
}

void RecordingController::cancelReconnect()
{
    // The member is emptied before cancel() runs, so the loop no longer counts as running by then.
    if (m_reconnectLoop)
        std::exchange(m_reconnectLoop, std::nullopt)->cancel();
    m_reconnectEngine.reset();
}

void RecordingController::resetQuietState()
{
    m_quietPaused = false;
    m_quietEngine.reset();
    m_quietSince = Date::distantPast();
    m_quietReconnecting = false;
    // Set to now, not the distant past, so that the wait for silence starts afresh instead of
    // looking long overdue.
    m_lastCloudTextAt = Clock::shared().now();
    // Raised and never set back: work that began under generation 4 finds 5 and gives up.
    ++m_connectionGeneration;
    m_prewarmTrigger.reset();
    m_prewarmConnected.reset();
    m_ignoreLoudUntil = Date::distantPast();
    m_loudBackoff = kFirstLoudBackoff;
    m_reconnectTrace.reset();
    if (SpeechActivityDetector *speech = m_audioRouter->speech())
        speech->setActive(false);
}

} // namespace pelko

// Ending a recording: the microphone stops, the live engine gets a bounded time for its last words, every pending
// word becomes a line, the project is written and saved, and the recording goes to processing (or is kept as
// completed, or as handed over to another device). Each step leaves a line in the stop trace, so a stop that hangs
// on a user's machine can be followed afterwards.
#include "recording/recording_controller.h"

#include "audio/audio_capture_sink.h"
#include "audio/live_transcriber.h"
#include "audio/stop_trace.h"
#include "core/bilingual_text.h"
#include "core/clock.h"
#include "core/detached_task.h"
#include "core/snackbar_center.h"
#include "courses/course_auto_file.h"
#include "library/library_store.h"
#include "live/relay/handoff_pending.h"
#include "model/meeting_project.h"
#include "model/output_language.h"
#include "model/project_status.h"
#include "model/summary_language_source.h"
#include "model/translation_language.h"
#include "processing/processing_coordinator.h"
#include "processing/translation_center.h"
#include "recording/recording_line_files.h"

#include <QCoreApplication>
#include <QPointer>
#include <algorithm>
#include <coroutine>

using namespace Qt::StringLiterals;

namespace pelko {

namespace recording_controller_stop_detail {

// The start-up wait: this many naps of this length while the microphone is still opening.
constexpr int kStartingNaps = 100;
constexpr Milliseconds kStartingNap{50};
// Long enough for the workspace to draw the stopping state before the work below holds the main thread.
constexpr Milliseconds kStoppingShownDelay{30};

// Whichever of the operation and the timer finishes first wakes the waiting caller; the other one is ignored.
struct RaceState {
    bool done = false;
    std::coroutine_handle<> waiter;

    void finish()
    {
        if (done)
            return;
        done = true;
        if (waiter)
            std::exchange(waiter, nullptr).resume();
    }
};

struct RaceAwaiter {
    std::shared_ptr<RaceState> state;
    bool await_ready() const noexcept { return state->done; }
    void await_suspend(std::coroutine_handle<> handle) noexcept { state->waiter = handle; }
    void await_resume() const noexcept {}
};

QCoro::Task<> runOperation(std::shared_ptr<RaceState> state, QCoro::Task<> operation)
{
    co_await operation;
    state->finish();
}

QCoro::Task<> runTimer(std::shared_ptr<RaceState> state, double seconds)
{
    co_await Clock::shared().sleep(Milliseconds(qRound64(seconds * 1000.0)));
    if (!state->done)
        stopTrace(u"收尾超时 "_s + QString::number(seconds, 'f', 1) + u" 秒，先保存"_s);
    state->finish();
}

QCoro::Task<> finishEngine(std::shared_ptr<LiveTranscriber> engine)
{
    co_await engine->finish();
}

// One turn of the event loop, so that what was queued before (a repaint) runs first.
struct YieldOnce {
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> handle) const
    {
        QMetaObject::invokeMethod(QCoreApplication::instance(), [handle] { handle.resume(); }, Qt::QueuedConnection);
    }
    void await_resume() const noexcept {}
};

// The "Added to" toast waits until the workspace has moved on from the stopped recording.
constexpr Milliseconds kFiledToastDelay{800};
constexpr double kFiledToastSeconds = 6.0;

// Tells the user where the timetable filed the recording, with an Undo that takes the filing back.
QCoro::Task<> offerFilingUndo(QString folderName, QPointer<MeetingProject> project, QPointer<LibraryStore> context)
{
    QCoro::Task<bool> waiting = Clock::shared().sleep(kFiledToastDelay);
    co_await std::move(waiting);
    const auto undo = [project, context] {
        if (CourseAutoFile::isLive(project, context))
            CourseAutoFile::undo(*project, *context, std::nullopt);
    };
    SnackbarCenter::shared().show(
        bilingualText(u"已放进「"_s + folderName + u"」"_s, LocalizedText(u"Added to %@"_s, {folderName})), undo,
        kFiledToastSeconds);
}

} // namespace recording_controller_stop_detail

OutputLanguage RecordingController::summaryOutputLanguage(const MeetingProject &project, SummaryLanguageSource source)
{
    // A raw value that names no language counts as American English, or as Simplified Chinese for the translation.
    const SpeechLanguage speech = SpeechLanguage::fromRaw(project.speechLanguageRaw()).value_or(SpeechLanguage::enUS);
    const TranslationLanguage translation =
        TranslationLanguage::fromRaw(project.translationLanguageRaw()).value_or(TranslationLanguage::zhHans);
    return OutputLanguage::resolved(speech, translation, source);
}

QCoro::Task<> RecordingController::waitAtMost(double seconds, QCoro::Task<> operation)
{
    namespace detail = recording_controller_stop_detail;
    auto state = std::make_shared<detail::RaceState>();
    // Both run on by themselves; the race state outlives whichever finishes last.
    (void)detail::runOperation(state, std::move(operation));
    (void)detail::runTimer(state, seconds);
    // A named awaiter: GCC 12 destroys a temporary awaiter that holds a class member twice.
    detail::RaceAwaiter first{state};
    co_await first;
}

QCoro::Task<> RecordingController::stop(ProcessingCoordinator *coordinator, std::optional<QString> skipReason,
                                        std::optional<QString> handOffNote)
{
    namespace detail = recording_controller_stop_detail;
    if (!isActive())
        co_return;
    const QPointer<MeetingProject> captured(m_project);
    if (!captured || !m_context)
        co_return;
    const QPointer<RecordingController> guard(this);
    const QPointer<ProcessingCoordinator> coordinatorGuard(coordinator);

    for (int nap = 0; nap < detail::kStartingNaps && m_phase == Phase::starting; ++nap) {
        co_await Clock::shared().sleep(detail::kStartingNap);
        if (!guard)
            co_return;
    }
    if (m_phase == Phase::starting) {
        SnackbarCenter::shared().show(bilingualText(u"麦克风还在启动，请稍后再点一次结束。"_s,
                                                    u"The microphone is still starting. Tap Stop again in a moment."_s),
                                      {}, 4.0);
        co_return;
    }
    if (!isActive() || m_project != captured)
        co_return;

    m_pendingResume.reset();
    stopTrace(u"stop() 开始 short="_s + (skipReason ? u"true"_s : u"false"_s));
    setPhase(Phase::stopping);
    // From here on a crash no longer loses the end: the next launch sees it in the session file and finishes it.
    // A hand-over is the other device's to finish.
    if (!handOffNote) {
        m_ending = RecordingStore::Session::Ending{skipReason};
        writeSessionFile();
    }
    // Lines queued before the stop are still translated and stored.
    setTranslationRunnerPaused(false);
    cancelReconnect();

    co_await detail::YieldOnce{};
    if (!guard)
        co_return;
    co_await Clock::shared().sleep(detail::kStoppingShownDelay);
    if (!guard)
        co_return;
    stopTrace(u"stopping 已显示，开始停麦克风"_s);

    if (m_sink) {
        // Set first, so that the capture path does not restart the microphone while it is being stopped. The
        // audio input belongs to the main thread here, so it is stopped here too; stopping it does not block.
        m_sink->setClosing(true);
        m_sink->stop();
    }
    m_audioRouter->detach();
    resetQuietState();
    stopTrace(u"麦克风已停，等转录收尾"_s);

    co_await finishEngine(skipReason.has_value() || handOffNote.has_value());
    if (!guard)
        co_return;
    // The engine's last finals hop to the main thread before it reports that it finished; they land first.
    co_await detail::YieldOnce{};
    if (!guard)
        co_return;
    stopTrace(u"转录收尾完成"_s);

    // The other device's lines may still be on their way; their wait is bounded like the engine's.
    if (m_seedPending && m_seedFetchRunning) {
        co_await waitAtMost(kSeedStopWait, awaitSeedFetch());
        if (!guard)
            co_return;
    }
    if (m_seedPending)
        releaseHeldCommits();
    if (const auto held = m_joiner.flush())
        commitSegment(held->text, held->start, held->end, held->speaker);
    refreshVolatile();
    m_joinerFlush.reset();
    m_rawVolatile.clear();
    // Translated chunks still without a line go to the last one; lines still waiting for Soniox go to the runner.
    mergeSonioxChunks(true);
    releaseOverdueSonioxLines(0.0);
    applyLateSeed();

    if (m_sink)
        m_sink->closeFile();
    updateLastPartDuration();
    cancelTicker();
    publishVolatile(QString());

    MeetingProject *project = m_project;
    if (!project || project != captured) {
        setPhase(Phase::finished);
        co_return;
    }
    project->setTranscript(m_segments);
    setTranscriptNeedsWrite(false);
    refreshElapsed();
    project->setDurationSeconds(m_elapsed);
    stopTrace(u"转录已写入 project"_s);

    handOver(coordinatorGuard, skipReason, handOffNote);
}

QCoro::Task<> RecordingController::finishEngine(bool shortBudget)
{
    namespace detail = recording_controller_stop_detail;
    const QPointer<RecordingController> guard(this);
    if (m_transcriber) {
        std::shared_ptr<LiveTranscriber> engine = std::exchange(m_transcriber, nullptr);
        const double budget = shortBudget ? kShortFinishBudget : kFinishBudget;
        co_await waitAtMost(budget, detail::finishEngine(std::move(engine)));
        if (!guard)
            co_return;
        // With a skip reason or a hand-over nobody waits for the words of an engine an earlier pause let go.
        if (!shortBudget && m_closingTask) {
            QCoro::Task<> closing = std::move(*std::exchange(m_closingTask, std::nullopt));
            co_await waitAtMost(kFinishBudget, std::move(closing));
        }
    } else if (m_closingTask) {
        QCoro::Task<> closing = std::move(*std::exchange(m_closingTask, std::nullopt));
        co_await waitAtMost(kFinishBudget, std::move(closing));
    }
    if (guard)
        m_closingTask.reset();
}

void RecordingController::handOver(ProcessingCoordinator *coordinator, const std::optional<QString> &skipReason,
                                   const std::optional<QString> &handOffNote)
{
    namespace detail = recording_controller_stop_detail;
    MeetingProject *project = m_project;
    // Whatever an engine that missed its budget still delivers reaches the project too.
    connect(this, &RecordingController::transcriptNeedsWriteChanged, this, &RecordingController::keepLateLines,
            Qt::UniqueConnection);
    // Another device may have reported that it continues this recording while the stop ran.
    const QUuid projectID = project->id();
    std::optional<QString> handedTo = handOffNote;
    if (!handedTo && m_services.takePendingHandoff)
        handedTo = m_services.takePendingHandoff(projectID);
    if (handedTo) {
        project->setStatusRaw(u"handedOff"_s);
        project->setStatusMessage(*handedTo);
        project->refreshSearchText();
        // What it looked like here when the other device took it, so that later edits here can be told apart.
        HandoffPending::remember(*project);
        m_handedOff = project;
        m_handedOffContext = m_context;
        saveProgress();
        setSink(nullptr);
        setPhase(Phase::finished);
        stopTrace(u"被接走：已保存本机这段，phase → finished"_s);
        return;
    }
    if (skipReason) {
        project->setStatusRaw(u"completed"_s);
        project->setStatusMessage(std::nullopt);
        project->setSummarySkipReason(*skipReason);
        project->refreshSearchText();
        saveProgress();
        setSink(nullptr);
        stopTrace(u"已保存，phase → finished"_s);
        setPhase(Phase::finished);
        stopTrace(u"stop() 结束"_s);
        endLiveSession(projectID);
        return;
    }
    const SummaryLanguageSource source = translationOn() ? m_summarySource : SummaryLanguageSource::recording;
    project->setOutputLanguageRaw(summaryOutputLanguage(*project, source).toRaw());
    project->setStatusRaw(u"analyzing"_s);
    project->setStatusMessage(bilingualText(u"准备总结…"_s, u"Preparing summary…"_s));
    if (m_context) {
        // The timetable files without asking; the toast's Undo takes it back.
        if (const auto folder = CourseAutoFile::fileFromTimetable(*project, Clock::shared().now(), *m_context))
            runDetached(detail::offerFilingUndo(*folder, project, m_context));
    }
    project->refreshSearchText();
    saveProgress();
    setSink(nullptr);
    stopTrace(u"已保存，phase → finished"_s);
    setPhase(Phase::finished);
    if (coordinator && m_context) {
        coordinator->start(*project, *m_context, true);
        coordinator->fillOfflineTranslations(*project, *m_context);
    }
    stopTrace(u"stop() 结束"_s);
    endLiveSession(projectID);
}

void RecordingController::endLiveSession(const QUuid &recording) const
{
    if (m_services.stoppedWithoutHandoff)
        m_services.stoppedWithoutHandoff(recording);
}

void RecordingController::keepLateLines()
{
    if (m_phase != Phase::finished || !m_project || !m_transcriptNeedsWrite)
        return;
    // The lines are already in the journal; the project gets them as well, so a late line is never lost.
    m_project->setTranscript(m_segments);
    setTranscriptNeedsWrite(false);
    m_project->refreshSearchText();
    if (m_context)
        (void)m_context->save();
}

bool RecordingController::keepHandedOffFinal(const QUuid &recording, const QString &text, std::optional<double> start,
                                             std::optional<double> end, const std::optional<QString> &speaker)
{
    MeetingProject *project = m_handedOff;
    if (!project || project->id() != recording || project->status() != ProjectStatus::handedOff)
        return false;
    const QString words = text.trimmed();
    if (words.isEmpty())
        return true;
    QList<TranscriptSegment> lines = project->transcript();
    // A number never used in the recording, whatever the stop left.
    qint64 next = 0;
    for (const TranscriptSegment &line : std::as_const(lines))
        next = std::max(next, line.id + 1);
    const TranscriptSegment line{next, start, end, speaker ? std::optional(u"Speaker "_s + *speaker) : std::nullopt,
                                 words, std::nullopt, false};
    lines.append(line);
    project->setTranscript(lines);
    project->refreshSearchText();
    appendTranscriptLines({line}, kTranscriptLinesFile, recording);
    if (m_handedOffContext)
        (void)m_handedOffContext->save();
    return true;
}

void RecordingController::keepLateWords()
{
    if (m_phase != Phase::finished || !m_project)
        return;
    if (const auto held = m_joiner.flush())
        commitSegment(held->text, held->start, held->end, held->speaker);
    keepLateLines();
}

void RecordingController::releaseHeldCommits()
{
    setSeedPending(false);
    const QList<SentenceJoiner::Sentence> held = std::exchange(m_heldCommits, {});
    for (const SentenceJoiner::Sentence &sentence : held)
        commitSegment(sentence.text, sentence.start, sentence.end, sentence.speaker);
}

} // namespace pelko

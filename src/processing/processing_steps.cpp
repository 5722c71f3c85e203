// The steps that give a project its transcript: rebuilt from a recording's part files, read from an imported
// document, or transcribed from an imported audio or video file; and the one place that stores what they found.
#include "processing/processing_coordinator.h"

#include "ai/app_settings_snapshot.h"
#include "audio/on_device_transcriber.h"
#include "core/bilingual_text.h"
#include "core/clock.h"
#include "library/upload_policy.h"
#include "model/meeting_project.h"
#include "processing/processing_run.h"
#include "processing/transcribe_from_parts.h"
#include "transcription/cloud_whisper_transcriber.h"

#include <QPointer>
#include <QUrl>
#include <algorithm>

using namespace Qt::StringLiterals;

namespace pelko {

namespace processing_steps_detail {

// The pipeline sends the cloud engine ten-minute chunks.
constexpr double kCloudChunkSeconds = 600;

ProcessingRunError runError(const TranscriptionFailure &failure)
{
    return failure.kind == TranscriptionFailure::Kind::cancelled ? ProcessingRunError::cancellation()
                                                                 : ProcessingRunError::failure(failure.description());
}

// The end of the last timed segment (its start when it has no end); nothing when no segment is timed.
std::optional<double> lastTime(const QList<TranscriptSegment> &segments)
{
    std::optional<double> last;
    for (const TranscriptSegment &segment : segments) {
        const std::optional<double> time = segment.end ? segment.end : segment.start;
        if (time && (!last || *time > *last))
            last = time;
    }
    return last;
}

} // namespace processing_steps_detail

std::unique_ptr<TranscriptionService> ProcessingCoordinator::makeTranscriber(TranscriptionEngine engine,
                                                                             const CancelToken &cancel) const
{
    if (m_runServices.transcriber)
        return m_runServices.transcriber(engine, cancel);
    if (engine.value() == TranscriptionEngine::cloud)
        return std::make_unique<CloudWhisperTranscriber>(AppSettingsSnapshot::current(),
                                                         processing_steps_detail::kCloudChunkSeconds, cancel);
    return std::make_unique<OnDeviceTranscriber>(cancel);
}

QCoro::Task<std::optional<ProcessingRunError>> ProcessingCoordinator::rebuildTranscriptFromParts(ProcessingRun &run)
{
    run.updateStatus(ProjectStatus::transcribing, 0, appLocalized(u"正在根据录音文件转录…"_s));
    const QString folder = m_runServices.recordingFolder ? m_runServices.recordingFolder(run.id) : QString();
    // The transcriber lives in this frame until the last part is done, whatever happens to the coordinator.
    const std::unique_ptr<TranscriptionService> transcriber = makeTranscriber(TranscriptionEngine::onDevice, run.cancel);
    auto rebuilding = transcribeFromParts(*run.project, folder, *transcriber);
    TranscriptionResult rebuilt = co_await std::move(rebuilding);
    if (!rebuilt.value)
        co_return processing_steps_detail::runError(rebuilt.value.error());
    if (!run.isAlive())
        co_return ProcessingRunError::cancellation();
    run.project->setTranscript(*rebuilt.value);
    run.project->setUpdatedAt(Clock::shared().now());
    run.save();
    co_return std::nullopt;
}

QCoro::Task<std::optional<ProcessingRunError>> ProcessingCoordinator::extractDocument(ProcessingRun &run,
                                                                                      QString filePath)
{
    run.updateStatus(ProjectStatus::extracting, 0.05, appLocalized(u"正在解析文档…"_s));
    const QPointer<ProcessingCoordinator> self(this);
    auto reading = readDocumentText(filePath, run.project->sourceKind());
    AsyncResult<QList<TranscriptSegment>, DocumentParseError> read = co_await std::move(reading);
    // The read ends on the pool whatever happened meanwhile: a coordinator gone takes the run with it.
    if (!self)
        co_return ProcessingRunError::cancellation();
    if (!read.value)
        co_return ProcessingRunError::failure(description(read.value.error()));
    // The reader is not stopped by a cancel: what it read is kept, and the run's next check ends it.
    co_return storeSegments(run, *read.value);
}

QCoro::Task<std::optional<ProcessingRunError>> ProcessingCoordinator::transcribeFile(ProcessingRun &run,
                                                                                     QString filePath)
{
    run.updateStatus(ProjectStatus::transcribing, 0, appLocalized(u"准备转录…"_s));
    auto checking = UploadPolicy::validateDuration(filePath);
    const std::expected<void, UploadPolicy::Rejection> checked = co_await std::move(checking);
    if (run.cancel.isCancelled() || !run.isAlive())
        co_return ProcessingRunError::cancellation();
    if (!checked)
        co_return ProcessingRunError::failure(checked.error().description());

    const std::unique_ptr<TranscriptionService> transcriber =
        makeTranscriber(run.project->transcriptionEngine(), run.cancel);
    // Called on the transcriber's thread; the coordinator applies the report on the main thread.
    const ProgressReport progress = transcribingProgress(run);
    auto transcribing = transcriber->transcribe(QUrl::fromLocalFile(filePath), run.project->speechLanguage(), progress);
    TranscriptionResult transcribed = co_await std::move(transcribing);
    if (!transcribed.value)
        co_return processing_steps_detail::runError(transcribed.value.error());
    co_return storeSegments(run, *transcribed.value);
}

std::optional<ProcessingRunError> ProcessingCoordinator::storeSegments(const ProcessingRun &run,
                                                                       const QList<TranscriptSegment> &segments)
{
    if (!run.isAlive())
        return ProcessingRunError::cancellation();
    MeetingProject &project = *run.project;
    project.setTranscript(segments);
    project.setUpdatedAt(Clock::shared().now());
    // Measured on what was stored; a transcript shorter than the known length never shortens the recording.
    const std::optional<double> last = processing_steps_detail::lastTime(project.transcript());
    if (last && *last > project.durationSeconds())
        project.setDurationSeconds(*last);
    project.refreshSearchText();
    run.save();
    if (project.translationEnabled())
        translate(project, *run.context);
    return std::nullopt;
}

} // namespace pelko

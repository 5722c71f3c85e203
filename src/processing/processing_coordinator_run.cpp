// The run of one project, read top to bottom: what it has decides which steps it takes, and every way it ends is
// written on the project.
#include "processing/processing_coordinator.h"

#include "library/file_store.h"
#include "model/meeting_project.h"
#include "processing/partial_audio_error.h"
#include "processing/processing_run.h"

#include <QPointer>

namespace pelko {

QCoro::Task<> ProcessingCoordinator::process(MeetingProject &project, LibraryStore &context, bool afterRecording,
                                             CancelToken cancel)
{
    // A step still under way (a document read on the pool) can end after the coordinator is gone: nothing of it is
    // touched then.
    const QPointer<ProcessingCoordinator> self(this);
    ProcessingRun run(project, context, afterRecording);
    run.cancel = std::move(cancel);
    auto steps = runSteps(run);
    const std::optional<ProcessingRunError> error = co_await std::move(steps);
    if (error && self)
        handleRunError(*error, run);
}

QCoro::Task<std::optional<ProcessingRunError>> ProcessingCoordinator::runSteps(ProcessingRun &run)
{
    const QPointer<ProcessingCoordinator> self(this);
    const auto gone = [&self, &run] { return !self || !run.isAlive(); };
    if (!run.isAlive())
        co_return ProcessingRunError::cancellation();
    // Saved by the first status update.
    run.project->setErrorMessage(std::nullopt);
    const SourceKind kind = run.project->sourceKind();

    if (kind == SourceKind::recording && m_runServices.completeTranscript) {
        auto completing = m_runServices.completeTranscript(*run.project, *run.context);
        co_await std::move(completing);
        if (gone())
            co_return ProcessingRunError::cancellation();
    }

    if (kind == SourceKind::recording && run.project->transcript().isEmpty()) {
        if (run.project->hasAudioGaps())
            co_return ProcessingRunError::failure(PartialAudioError().description());
        auto rebuilding = rebuildTranscriptFromParts(run);
        const std::optional<ProcessingRunError> rebuildError = co_await std::move(rebuilding);
        if (rebuildError)
            co_return rebuildError;
        if (gone())
            co_return ProcessingRunError::cancellation();
    }

    if (!run.project->hasTranscript()) {
        const std::optional<QString> storedName = run.project->storedFileName();
        if (!storedName)
            co_return ProcessingRunError::failure(description(DocumentParseError::unreadable));
        const QString filePath = FileStore::storedFilePath(*storedName);
        auto step = kind.isMedia() ? transcribeFile(run, filePath) : extractDocument(run, filePath);
        const std::optional<ProcessingRunError> stepError = co_await std::move(step);
        if (stepError)
            co_return stepError;
        if (gone())
            co_return ProcessingRunError::cancellation();
    }

    // The summary step checks for a cancel and a project gone before anything else, and holds the grace window.
    auto summarizing = runSummaryStep(run);
    SummaryStepOutcome summarized = co_await std::move(summarizing);
    if (!self)
        co_return ProcessingRunError::cancellation();
    if (!summarized.value)
        co_return summarized.value.error();
    if (!*summarized.value)
        co_return std::nullopt;
    SummaryStepResult &result = **summarized.value;
    auto completing = completeRun(run, std::move(result.summary), std::move(result.client));
    const std::optional<ProcessingRunError> completionError = co_await std::move(completing);
    co_return completionError;
}

} // namespace pelko

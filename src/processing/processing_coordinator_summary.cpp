/*
 * Turns a project's transcript into a summary, after an optional hold for fresh recordings.
 * runSummaryStep first checks that the run may go on, waits out the grace window if asked, then
 * sets up the client and hands the transcript to the summary service. It does not store the
 * summary: the result goes back to runSteps, which passes it to completeRun. The project's status
 * is updated along the way, while errors are returned for handleRunError to write.
 */
#include "processing/processing_coordinator.h"

#include "ai/llm_error.h"
#include "ai/openai_compatible_client.h"
#include "ai/summary_service.h"
#include "core/bilingual_text.h"
#include "core/clock.h"
#include "core/stored_json.h"
#include "import/document_parse_error.h"
#include "model/meeting_project.h"
#include "processing/processing_run.h"
#include "processing/recording_prompt_inputs.h"
#include "sync/sync_engine.h"

using namespace Qt::StringLiterals;

namespace pelko {

// The outcome has three forms: an error, an empty value for a run that ends quietly, and a result.
// runSteps treats the empty one as a normal end, so no failure or cancellation is written on the
// project.
QCoro::Task<ProcessingCoordinator::SummaryStepOutcome> ProcessingCoordinator::runSummaryStep(ProcessingRun &run)
{
    const auto fail = [](const ProcessingRunError &error) { return SummaryStepOutcome{std::unexpected(error)}; };
    if (run.cancel.isCancelled() || !run.isAlive())
        co_return fail(ProcessingRunError::cancellation());

    if (run.afterRecording) {
        const GraceWindowEnd end = co_await holdForGraceWindow(run);
        switch (end) {
        case GraceWindowEnd::elapsed:
            break;
        case GraceWindowEnd::projectGone:
        case GraceWindowEnd::binned:
            co_return SummaryStepOutcome{std::nullopt};
        case GraceWindowEnd::cancelled:
            co_return fail(ProcessingRunError::cancellation());
        }
    }

    // Read after the hold, so changes made to the transcript during the window are included.
    const QList<TranscriptSegment> segments = run.project->transcript();
    if (segments.isEmpty())
        co_return fail(ProcessingRunError::failure(description(DocumentParseError::emptyContent)));

    run.updateStatus(ProjectStatus::analyzing, 0.62, appLocalized(u"正在连接 AI 服务…"_s));
    const std::shared_ptr<OpenAICompatibleClient> client =
        OpenAICompatibleClient::gateway(QString::fromLatin1(OpenAICompatibleClient::kSummaryRoute));
    if (!client)
        co_return fail(ProcessingRunError::failure(LLMError::signInRequired().errorDescription()));
    client->setRecordingID(uuidText(run.id));
    // Cancelling the run aborts the request in flight, which then ends as a cancellation.
    client->setCancelToken(run.cancel);
    SummaryService service(client, run.project->createdAt(), kSummarySinglePassLimit, kSummaryChunkSize);

    const QString title = run.project->title();
    const QString source = sourceDescription(*run.project, segments);
    const OutputLanguage language = run.project->outputLanguage();
    const ProgressReport progress = analyzingProgress(run);
    SummaryResult summarized = co_await service.summarize(segments, title, source, language, progress, run.cancel);
    if (!summarized.value) {
        const SummaryFailure &failure = summarized.value.error();
        co_return fail(failure.isCancelled() ? ProcessingRunError::cancellation()
                                             : ProcessingRunError::failure(failure.description()));
    }
    // The client travels with the summary because completeRun reads the model name and the token
    // usage from it.
    co_return SummaryStepOutcome{SummaryStepResult{std::move(*summarized.value), client}};
}

QCoro::Task<ProcessingCoordinator::GraceWindowEnd> ProcessingCoordinator::holdForGraceWindow(const ProcessingRun &run)
{
    // Every way out of the window takes the id out of `waiting`, whatever the run does next.
    struct WaitingGuard {
        // Guarded, since the coordinator can be destroyed while this coroutine is suspended; the
        // destructor then has nothing to clear.
        QPointer<ProcessingCoordinator> coordinator;
        QUuid id;
        ~WaitingGuard()
        {
            if (coordinator)
                coordinator->endWaiting(id);
        }
    };
    beginWaiting(run.id);
    const WaitingGuard guard{this, run.id};
    run.updateStatus(ProjectStatus::analyzing, 0.6, bilingualText(u"准备总结…"_s, u"Preparing summary…"_s));
    SyncEngine::shared().scheduleSoon();
    // The window is cut into short sleeps so that a deletion or a move to the bin is noticed after
    // the current poll. With 5 polls of 2 seconds, for example, it would last about 10 seconds and
    // react within 2.
    for (int poll = 0; poll < kGraceWindowPolls; ++poll) {
        if (!co_await Clock::shared().sleep(kGraceWindowPoll, run.cancel))
            co_return GraceWindowEnd::cancelled;
        // Must precede the deletedAt check, which dereferences the project.
        if (!run.isAlive())
            co_return GraceWindowEnd::projectGone;
        if (run.project->deletedAt()) {
            // Takes the project out of the analyzing state set above; the quiet end that follows
            // writes no status of its own.
            run.updateStatus(ProjectStatus::imported, 0, std::nullopt);
            co_return GraceWindowEnd::binned;
        }
    }
    co_return GraceWindowEnd::elapsed;
}

} // namespace pelko

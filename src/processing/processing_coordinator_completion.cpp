// The end of a successful run: the summary and its accounting on the project, perhaps a better title, the
// "completed" status, the announcement, and the folder steps that follow.
#include "processing/processing_coordinator.h"

#include "ai/model_prices.h"
#include "ai/openai_compatible_client.h"
#include "core/clock.h"
#include "courses/course_auto_file.h"
#include "integrations/summary_ready_notification.h"
#include "library/library_store.h"
#include "model/default_recording_title.h"
#include "model/icu_regex.h"
#include "model/meeting_project.h"
#include "model/meeting_summary.h"
#include "processing/processing_run.h"

namespace pelko {

namespace processing_coordinator_completion_detail {

// A default recording title of any date, in either interface language.
const IcuRegex &defaultTitlePattern()
{
    // Compiled on the first call and shared afterwards. The anchors and the full match demand the
    // whole title, so "Recording Mar 5 14:07" matches while "Recording Mar 5 14:07 budget" counts
    // as the user's own wording.
    static const IcuRegex pattern(
        u"^(录音 \\d{1,2}月\\d{1,2}日?|Recording [A-Z][a-z]{2} \\d{1,2}) \\d{1,2}:\\d{2}$");
    return pattern;
}

// What the project records for a summary whose model has no price.
constexpr double kCostWithoutPrice = -1.0;

} // namespace processing_coordinator_completion_detail

// Decides whether completeRun may overwrite the title: true for an empty one, the source file's
// name, one flagged as automatic, or a default recording title. Anything else is kept.
bool ProcessingCoordinator::isReplaceableTitle(const MeetingProject &project)
{
    const QString title = project.title();
    if (title.isEmpty())
        return true;
    if (project.sourceFileName() == title)
        return true;
    if (project.isAutoTitle())
        return true;
    // Covers only the title built from this project's own creation time; the pattern below catches
    // default titles that differ from it.
    if (title == defaultRecordingTitle(project.createdAt()))
        return true;
    return processing_coordinator_completion_detail::defaultTitlePattern().matchesEntirely(title);
}

// Takes the topic first, then the title of the first section only. Both are trimmed before the
// test, so a topic of spaces falls through to the section; with neither, the current title stays.
std::optional<QString> ProcessingCoordinator::summaryTitle(const MeetingSummary &summary)
{
    const QString topic = summary.basicInfo.topic.trimmed();
    if (!topic.isEmpty())
        return topic;
    const QString section = summary.sections.isEmpty() ? QString() : summary.sections.first().title.trimmed();
    if (!section.isEmpty())
        return section;
    return std::nullopt;
}

// Returns nullopt once the run is complete, or a cancellation when the project is gone. A
// cancellation after the save changes nothing on the project, because handleRunError stops at the
// same isAlive check.
QCoro::Task<std::optional<ProcessingRunError>>
ProcessingCoordinator::completeRun(const ProcessingRun &run, MeetingSummary summary,
                                   std::shared_ptr<OpenAICompatibleClient> client)
{
    namespace detail = processing_coordinator_completion_detail;
    if (!run.isAlive())
        co_return ProcessingRunError::cancellation();
    MeetingProject &project = *run.project;

    const QString model = client->modelName();
    const TokenUsage usage = client->totalUsage();
    project.setSummary(summary);
    project.setSummarySkipReason(std::nullopt);
    // A summary document edited from the earlier summary would no longer match this one.
    project.setSummaryDocData(std::nullopt);
    project.setSummaryModel(model);
    project.setSummaryGeneratedAt(Clock::shared().now());
    project.setSummaryInputTokens(usage.input);
    project.setSummaryOutputTokens(usage.output);
    // The negative value keeps "no price known" apart from a real cost of 0.
    project.setSummaryCostUSD(
        estimatedCostUSD(model, usage.input, usage.output, usage.cachedInput, Clock::shared().now())
            .value_or(detail::kCostWithoutPrice));

    // Judged before setTitle, while the old title and its flag are still there. Clearing the flag
    // makes the new title stick: after "Budget review" is set, a later run no longer sees it as
    // automatic.
    const bool replaceable = isReplaceableTitle(project);
    const std::optional<QString> offered = summaryTitle(summary);
    if (replaceable && offered) {
        project.setTitle(*offered);
        project.setIsAutoTitle(false);
    }
    project.setCardSummary(summary.cardSummary.isEmpty() ? std::nullopt : std::optional<QString>(summary.cardSummary));
    project.refreshSearchText();
    project.setSuggestedCategoryID(std::nullopt);
    project.setStatusRaw(ProjectStatus(ProjectStatus::completed).toRaw());
    project.setProgress(1.0);
    project.setStatusMessage(std::nullopt);
    project.setUpdatedAt(Clock::shared().now());
    // Saved before the notification and before the first suspension, so the folder steps below
    // cannot hold back or undo the completed state.
    run.save();

    const QUuid id = project.id();
    const std::optional<QUuid> folder = project.categoryID();
    postSummaryReadyNotification(id, project.title(),
                                 folder ? categoryName(*folder, *run.context) : std::optional<QString>());

    if (CourseAutoFile::record(id)) {
        // Summary and client are copied here because the filing step below still needs them and
        // takes them by move.
        co_await CourseAutoFile::verify(run.project, summary, offered, client, run.context);
        if (!run.isAlive())
            co_return ProcessingRunError::cancellation();
    }
    co_await fileIntoFolderByAI(run.project, run.context, std::move(summary), std::move(client));
    co_return std::nullopt;
}

} // namespace pelko

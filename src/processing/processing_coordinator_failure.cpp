/*
 * Writes the end of an unsuccessful run on its project. handleRunError receives the error that
 * stopped the steps, picks the cancelled or the failed marking, and saves once; the two marking
 * methods only change fields and leave saving to their caller. The note for an interrupted run
 * depends on whether a transcript exists.
 */
#include "processing/processing_coordinator.h"

#include "core/bilingual_text.h"
#include "core/clock.h"
#include "model/meeting_project.h"
#include "processing/processing_run.h"

using namespace Qt::StringLiterals;

namespace pelko {

void ProcessingCoordinator::handleRunError(const ProcessingRunError &error, const ProcessingRun &run)
{
    // Comes before the isAlive check and uses the run's own id, so the waiting entry is cleared
    // even when the project is gone.
    endWaiting(run.id);
    if (!run.isAlive())
        return;
    if (error.isCancellation())
        markRunCancelled(*run.project);
    else
        markRunFailed(*run.project, error.description);
    run.save();
}

QString ProcessingCoordinator::interruptedNote(const MeetingProject &project)
{
    if (project.hasTranscript())
        return appLocalized(u"处理过程被中断（App 被关闭）。转录和录音都已保存，点击「重试」继续。"_s);
    return appLocalized(u"处理过程被中断（App 被关闭）。录音已保存，但还没有转录；点击「重试」从头开始。"_s);
}

void ProcessingCoordinator::markRunCancelled(MeetingProject &project)
{
    // A re-run that is cancelled leaves the older summary in place, and the project shows it again.
    const bool keepsSummary = project.hasTranscript() && project.summaryData().has_value();
    project.setStatusRaw(ProjectStatus(keepsSummary ? ProjectStatus::completed : ProjectStatus::imported).toRaw());
    project.setProgress(0);
    project.setStatusMessage(appLocalized(u"已取消"_s));
    project.setUpdatedAt(Clock::shared().now());
}

void ProcessingCoordinator::markRunFailed(MeetingProject &project, const QString &description)
{
    // retryFailedForSignIn later selects by this text together with the failed status; the next
    // run clears it at its start.
    project.setErrorMessage(description);
    // Written back unchanged, so the bar stays where the run stopped.
    const double reached = project.progress();
    project.setStatusRaw(ProjectStatus(ProjectStatus::failed).toRaw());
    project.setProgress(reached);
    project.setStatusMessage(std::nullopt);
    project.setUpdatedAt(Clock::shared().now());
}

} // namespace pelko

/*
 * Carries a run's status into its project and store: updateStatus asks isAlive, writes the values
 * and finishes in save. The static isAlive makes the same test on plain pointers, so code without
 * a run can use it too.
 */
#include "processing/processing_run.h"

#include "core/clock.h"
#include "library/library_store.h"
#include "model/meeting_project.h"

namespace pelko {

ProcessingRun::ProcessingRun(MeetingProject &project, LibraryStore &context, bool afterRecording)
    : id(project.id()), project(&project), context(&context), afterRecording(afterRecording)
{
}

bool ProcessingRun::isAlive() const
{
    return isAlive(project.data(), context.data());
}

bool ProcessingRun::isAlive(const MeetingProject *project, const LibraryStore *context)
{
    // Both pointers are tested first, because the later terms dereference them.
    return project && context && project->context() && !context->isRemoved(*project);
}

void ProcessingRun::updateStatus(ProjectStatus status, double progress, const std::optional<QString> &message) const
{
    if (!isAlive())
        return;
    project->setStatusRaw(status.toRaw());
    project->setProgress(progress);
    project->setStatusMessage(message);
    project->setUpdatedAt(Clock::shared().now());
    save();
}

void ProcessingRun::save() const
{
    if (context)
        (void)context->save();
}

} // namespace pelko

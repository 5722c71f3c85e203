// Processing lives only as long as the process: a project closed in the middle of its steps is left in that step
// with nothing behind it. A summary that was being made starts again; any other step is reported as failed with a
// retry, since what it works from (the recording, the transcript) is all still here. Projects of other devices are
// not this device's to decide.
#include "recording/recording_controller.h"

#include "core/bilingual_text.h"
#include "library/library_store.h"
#include "live/relay/handoff_pending.h"
#include "model/meeting_project.h"
#include "model/project_status.h"
#include "processing/processing_coordinator.h"
#include "recording/recording_store.h"

using namespace Qt::StringLiterals;

namespace pelko {

namespace recording_controller_resume_processing_detail {

bool isLocal(const MeetingProject &project)
{
    const QUuid id = project.id();
    return RecordingStore::folderExists(id) || project.storedFileName().has_value()
           || project.recordingPartsData().has_value() || ProcessingCoordinator::wasStartedHere(id);
}

} // namespace recording_controller_resume_processing_detail

void RecordingController::resumeInterruptedProcessing(LibraryStore &context)
{
    namespace detail = recording_controller_resume_processing_detail;
    ProcessingCoordinator *coordinator = ProcessingCoordinator::current();
    if (!coordinator)
        return;
    const auto projects = context.fetchProjects();
    if (!projects)
        return;
    bool changed = false;
    for (MeetingProject *project : *projects) {
        const std::optional<ProjectStatus> status = ProjectStatus::fromRaw(project->statusRaw());
        if (!status || !status->isProcessing())
            continue;
        if (coordinator->tasks().contains(project->id()))
            continue;
        const bool local = detail::isLocal(*project);
        // Another device continued the recording: its processing is that device's.
        if (HandoffPending::snap(project->id()) || !local)
            continue;
        if (*status == ProjectStatus::analyzing && project->hasTranscript() && !project->deletedAt()) {
            if (project->statusMessage() == bilingualText(u"准备总结…"_s, u"Preparing summary…"_s)) {
                project->setStatusMessage(appLocalized(u"正在生成 AI 总结…"_s));
            } else {
                project->setStatusMessage(bilingualText(u"正在取回 AI 总结…"_s, u"Fetching AI summary…"_s));
                coordinator->markFetching(project->id());
            }
            coordinator->start(*project, context, false);
        } else {
            project->setStatusRaw(u"failed"_s);
            project->setErrorMessage(ProcessingCoordinator::interruptedNote(*project));
        }
        changed = true;
    }
    if (changed)
        (void)context.save();
}

} // namespace pelko

#include "app/interrupted_processing_repair.h"

#include "library/library_store.h"
#include "model/meeting_project.h"
#include "model/project_status.h"
#include "processing/processing_coordinator.h"
#include "recording/recording_store.h"

using namespace Qt::StringLiterals;

namespace pelko {

namespace interrupted_processing_repair_detail {

bool &checkedFlag()
{
    static bool flag = false;
    return flag;
}

bool isProcessingStep(const QString &raw)
{
    const std::optional<ProjectStatus> status = ProjectStatus::fromRaw(raw);
    return status && status->isProcessing();
}

// Something on this device that a retry could process: the recording's folder, a stored file, recorded parts,
// or processing that this device started.
bool hasLocalMaterial(const MeetingProject &project, const InterruptedProcessingRepair::Services &services)
{
    const QUuid id = project.id();
    return RecordingStore::folderExists(id) || project.storedFileName().has_value()
           || project.recordingPartsData().has_value() || (services.wasStartedHere && services.wasStartedHere(id));
}

} // namespace interrupted_processing_repair_detail

bool InterruptedProcessingRepair::checked()
{
    return interrupted_processing_repair_detail::checkedFlag();
}

void InterruptedProcessingRepair::resetForTesting()
{
    interrupted_processing_repair_detail::checkedFlag() = false;
}

void InterruptedProcessingRepair::markInterruptedProcessingFailed(LibraryStore &context, const Services &services)
{
    namespace detail = interrupted_processing_repair_detail;
    if (detail::checkedFlag())
        return;
    detail::checkedFlag() = true;

    if (services.recoverInterruptedRecordings)
        services.recoverInterruptedRecordings(context);

    // Those left in a processing step are picked from the records the recovery has just walked, all of them in
    // memory by now (read ahead, or read by that walk): asking the database for the three steps read every row of
    // the table once more, longer than a frame for 10,000 recordings.
    const auto projects = context.fetchProjects();
    if (!projects || projects->isEmpty())
        return;
    const QSet<QUuid> running = services.runningTasks ? services.runningTasks() : QSet<QUuid>();

    bool changed = false;
    for (MeetingProject *project : *projects) {
        if (!detail::isProcessingStep(project->statusRaw()))
            continue;
        const QUuid id = project->id();
        if (running.contains(id) || !detail::hasLocalMaterial(*project, services))
            continue;
        if (services.handedOver && services.handedOver(id))
            continue;
        project->setStatusRaw(ProjectStatus(ProjectStatus::failed).toRaw());
        project->setErrorMessage(ProcessingCoordinator::interruptedNote(*project));
        changed = true;
    }
    if (changed)
        (void)context.save();
}

} // namespace pelko

#include "processing/processing_coordinator.h"

#include "ai/llm_error.h"
#include "core/detached_task.h"
#include "core/settings.h"
#include "core/stored_json.h"
#include "library/file_store.h"
#include "library/library_store.h"
#include "model/meeting_project.h"
#include "processing/processing_run.h"
#include "sync/sync_engine.h"

#include <QFileInfo>
#include <QStringList>
#include <algorithm>

namespace pelko {

void ProcessingCoordinator::start(MeetingProject &project, LibraryStore &context, bool afterRecording)
{
    const QUuid id = project.id();
    if (m_tasks.contains(id))
        return;
    setStartedHere(id, true);
    const CancelToken cancel;
    m_taskCancels.insert_or_assign(id, cancel);
    m_tasks.insert(id);
    Q_EMIT tasksChanged();
    // Registered before the body runs: a run that never suspends still finds and clears its own entry.
    runDetached(runTask(QPointer<ProcessingCoordinator>(this), QPointer<MeetingProject>(&project),
                        QPointer<LibraryStore>(&context), afterRecording, id, cancel));
}

void ProcessingCoordinator::cancel(const MeetingProject &project)
{
    const auto found = m_taskCancels.find(project.id());
    if (found != m_taskCancels.end())
        found->second.cancel();
}

QCoro::Task<> ProcessingCoordinator::retryFailedForSignIn(LibraryStore &context)
{
    const QPointer<ProcessingCoordinator> self(this);
    const QPointer<LibraryStore> store(&context);
    // Only the failed ones with a message are read: at start the library is mostly on the disk still. Finding them
    // steps through every row of the file, a few tens of milliseconds in a large library: on the pool.
    using P = MeetingProject::Property;
    const RecordFilter failedWithMessage =
        RecordFilter::where(P::statusRaw, RecordFilter::Op::equal, ProjectStatus(ProjectStatus::failed).toRaw())
        && RecordFilter::where(P::deletedAt, RecordFilter::Op::isAbsent)
        && RecordFilter::where(P::errorMessage, RecordFilter::Op::isPresent);
    // Oldest first: a read on the pool goes by one date.
    auto reading = context.fetchProjectsInBackground({failedWithMessage, {SortOrder::by(P::createdAt)}});
    const auto projects = co_await std::move(reading);
    if (!self || !store || !projects)
        co_return;
    for (MeetingProject *project : *projects) {
        const std::optional<QString> error = project->errorMessage();
        if (project->statusRaw() != ProjectStatus(ProjectStatus::failed).toRaw() || project->deletedAt() || !error
            || !LLMError::isSignInRequiredText(*error) || m_tasks.contains(project->id()))
            continue;
        const bool local = QFileInfo::exists(FileStore::recordingFolder(project->id()))
                           || project->storedFileName().has_value() || project->recordingPartsData().has_value();
        if (local)
            start(*project, context, false);
    }
}

bool ProcessingCoordinator::isProcessing(const MeetingProject &project) const
{
    return m_tasks.contains(project.id());
}

QCoro::Task<> ProcessingCoordinator::runTask(QPointer<ProcessingCoordinator> coordinator,
                                             QPointer<MeetingProject> project, QPointer<LibraryStore> context,
                                             bool afterRecording, QUuid id, CancelToken cancel)
{
    if (coordinator && ProcessingRun::isAlive(project, context)) {
        TaskRun run = coordinator->m_taskRun;
        if (run)
            co_await run(*project, *context, afterRecording, cancel);
        else
            co_await coordinator->process(*project, *context, afterRecording, cancel);
    }
    if (coordinator)
        coordinator->endTask(id);

    if (!ProcessingRun::isAlive(project, context))
        co_return; // deleted during the run: nothing to read, nothing to sync
    const ProjectStatus status = ProjectStatus::fromRaw(project->statusRaw()).value_or(ProjectStatus::imported);
    if (status.isProcessing())
        co_return; // still mid-way: the mark lets a resume at the next launch pick it up
    setStartedHere(id, false);
    if (status == ProjectStatus::completed || status == ProjectStatus::failed)
        co_await SyncEngine::shared().syncNowAndWait(kFinalSyncTimeout);
}

void ProcessingCoordinator::endTask(const QUuid &id)
{
    m_taskCancels.erase(id);
    if (m_tasks.remove(id))
        Q_EMIT tasksChanged();
    if (m_fetching.remove(id))
        Q_EMIT fetchingChanged();
    endWaiting(id);
}

bool ProcessingCoordinator::wasStartedHere(const QUuid &id)
{
    const auto started = Settings::standard().stringListValue(QString::fromLatin1(kStartedHereKey));
    return started && started->contains(uuidText(id));
}

void ProcessingCoordinator::setStartedHere(const QUuid &id, bool startedHere)
{
    const QString key = QString::fromLatin1(kStartedHereKey);
    QStringList marks = Settings::standard().stringListValue(key).value_or(QStringList());
    marks.removeAll(uuidText(id));
    if (startedHere)
        marks.append(uuidText(id));
    std::sort(marks.begin(), marks.end());
    marks.erase(std::unique(marks.begin(), marks.end()), marks.end());
    // Written also when nothing changed, so an unreadable value is replaced by a proper list.
    Settings::standard().setStringList(key, marks);
}

} // namespace pelko

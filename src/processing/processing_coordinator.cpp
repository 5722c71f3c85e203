#include "processing/processing_coordinator.h"

#include "core/settings.h"
#include "core/stored_json.h"
#include "model/meeting_project.h"

#include <QPointer>

namespace pelko {

namespace processing_coordinator_detail {

QPointer<ProcessingCoordinator> &sharedCoordinator()
{
    static QPointer<ProcessingCoordinator> coordinator;
    return coordinator;
}

} // namespace processing_coordinator_detail

ProcessingCoordinator::ProcessingCoordinator()
{
    processing_coordinator_detail::sharedCoordinator() = this;
}

ProcessingCoordinator::~ProcessingCoordinator() = default;

ProcessingCoordinator *ProcessingCoordinator::shared()
{
    return processing_coordinator_detail::sharedCoordinator().data();
}

void ProcessingCoordinator::setTasks(QSet<QUuid> tasks)
{
    if (m_tasks == tasks)
        return;
    m_tasks = std::move(tasks);
    Q_EMIT tasksChanged();
}

void ProcessingCoordinator::addFetching(const QUuid &id)
{
    if (m_fetching.contains(id))
        return;
    m_fetching.insert(id);
    Q_EMIT fetchingChanged();
}

void ProcessingCoordinator::start(MeetingProject &project, LibraryStore &context, bool justEnded)
{
    Q_UNUSED(context);
    Q_UNUSED(justEnded);
    const QUuid id = project.id();
    if (m_tasks.contains(id))
        return;
    const QString key = QString::fromLatin1(kStartedHereKey);
    QStringList started = Settings::standard().stringListValue(key).value_or(QStringList());
    if (!started.contains(uuidText(id))) {
        started.append(uuidText(id));
        Settings::standard().setStringList(key, started);
    }
    QSet<QUuid> tasks = m_tasks;
    tasks.insert(id);
    setTasks(std::move(tasks));
}

void ProcessingCoordinator::fillOfflineTranslations(MeetingProject &project, LibraryStore &context)
{
    Q_UNUSED(project);
    Q_UNUSED(context);
}

bool ProcessingCoordinator::wasStartedHere(const QUuid &id)
{
    const auto started = Settings::standard().stringListValue(QString::fromLatin1(kStartedHereKey));
    return started && started->contains(uuidText(id));
}

} // namespace pelko

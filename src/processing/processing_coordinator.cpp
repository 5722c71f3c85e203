#include "processing/processing_coordinator.h"

#include "core/settings.h"
#include "core/stored_json.h"

namespace pelko {

void ProcessingCoordinator::setTasks(QSet<QUuid> tasks)
{
    if (m_tasks == tasks)
        return;
    m_tasks = std::move(tasks);
    Q_EMIT tasksChanged();
}

bool ProcessingCoordinator::wasStartedHere(const QUuid &id)
{
    const auto started = Settings::standard().stringListValue(QString::fromLatin1(kStartedHereKey));
    return started && started->contains(uuidText(id));
}

} // namespace pelko

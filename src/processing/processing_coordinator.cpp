#include "processing/processing_coordinator.h"

namespace pelko {

void ProcessingCoordinator::setTasks(QSet<QUuid> tasks)
{
    if (m_tasks == tasks)
        return;
    m_tasks = std::move(tasks);
    Q_EMIT tasksChanged();
}

} // namespace pelko

#include "processing/processing_coordinator.h"

namespace pelko {

void ProcessingCoordinator::translate(MeetingProject &project, LibraryStore &context)
{
    Q_UNUSED(project);
    Q_UNUSED(context);
}

} // namespace pelko

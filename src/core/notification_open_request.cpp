#include "core/notification_open_request.h"

#include "core/assign_changed.h"

namespace pelko {

NotificationOpenRequest &NotificationOpenRequest::shared()
{
    static NotificationOpenRequest request;
    return request;
}

void NotificationOpenRequest::setProjectID(const std::optional<QUuid> &projectID)
{
    assignChanged(this, m_projectID, projectID, &NotificationOpenRequest::projectIDChanged);
}

} // namespace pelko

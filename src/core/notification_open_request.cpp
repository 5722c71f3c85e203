/*
 * Keeps one optional project id and a growing set of awaited ids in a single static instance,
 * signalling when either changes through its setters.
 */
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

void NotificationOpenRequest::insertAwaiting(const QUuid &projectID)
{
    if (m_awaiting.contains(projectID))
        return;
    m_awaiting.insert(projectID);
    Q_EMIT awaitingChanged();
}

void NotificationOpenRequest::resetForTesting()
{
    // Written directly rather than through the setter, so neither signal is emitted.
    m_projectID.reset();
    m_awaiting.clear();
}

} // namespace pelko

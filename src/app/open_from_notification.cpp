#include "app/open_from_notification.h"

#include "app/app_router.h"
#include "core/notification_open_request.h"
#include "onboarding/onboarding_state.h"

namespace pelko {

OpenFromNotification::OpenFromNotification(AppRouter &router, OnboardingState &onboarding,
                                           std::function<void()> scheduleSync, QObject *parent)
    : QObject(parent), m_router(&router), m_onboarding(onboarding), m_scheduleSync(std::move(scheduleSync))
{
    connect(&NotificationOpenRequest::shared(), &NotificationOpenRequest::projectIDChanged, this, [this] {
        m_waiting = NotificationOpenRequest::shared().projectID().has_value();
        if (m_waiting && m_scheduleSync)
            m_scheduleSync();
        openIfReady();
    });
    connect(&m_onboarding, &OnboardingState::showingChanged, this, &OpenFromNotification::openIfReady);
    m_waiting = NotificationOpenRequest::shared().projectID().has_value();
    openIfReady();
}

void OpenFromNotification::openIfReady()
{
    if (!m_waiting || !m_router || m_onboarding.isShowing())
        return;
    m_waiting = false;
    const std::optional<QUuid> projectID = NotificationOpenRequest::shared().projectID();
    // The request is cleared once taken, so the same recording clicked again later opens again.
    NotificationOpenRequest::shared().setProjectID(std::nullopt);
    if (projectID)
        m_router->navigate(Route::detail(*projectID));
}

} // namespace pelko

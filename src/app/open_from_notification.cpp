/*
 * Turns the id held by a shared request into a delayed navigation. The constructor and the change
 * signal both lead to handle(), which empties the request and parks a timer in m_pending; the
 * timer's callback removes its own entry before it navigates.
 */
#include "app/open_from_notification.h"

#include "app/app_router.h"
#include "app/show_main_window.h"
#include "core/notification_open_request.h"
#include "notices/whats_new_state.h"
#include "onboarding/onboarding_state.h"
#include "sync/sync_engine.h"

namespace pelko {

OpenFromNotification::OpenFromNotification(AppRouter &router, Services services, QObject *parent)
    : QObject(parent)
    , m_router(router)
    , m_services(std::move(services))
{
    NotificationOpenRequest &request = NotificationOpenRequest::shared();
    connect(&request, &NotificationOpenRequest::projectIDChanged, this,
            [this] { handle(NotificationOpenRequest::shared().projectID()); });
    handle(request.projectID());
}

OpenFromNotification::~OpenFromNotification() = default;

void OpenFromNotification::handle(const std::optional<QUuid> &projectID)
{
    if (!projectID)
        return;
    // Copied first, since the argument may refer to the request's own value, which the reset below
    // empties.
    const QUuid id = *projectID;
    NotificationOpenRequest &request = NotificationOpenRequest::shared();
    request.setProjectID(std::nullopt);
    // Dropped, not kept for after the onboarding.
    if (OnboardingState::shared().isPendingOrShowing())
        return;
    WhatsNewState::shared().yield();
    request.insertAwaiting(id);
    if (m_services.scheduleSync)
        m_services.scheduleSync();
    else
        SyncEngine::shared().scheduleSoon();
    // The slot exists before the timer so the callback can capture its iterator, which stays valid
    // while other clicks add or erase entries.
    auto position = m_pending.insert(m_pending.end(), nullptr);
    *position = Clock::shared().callAfter(kOpenDelay, this, [this, position, id] {
        // Keeps the call object alive until the callback ends; erasing the entry would otherwise
        // destroy it while it runs.
        const std::unique_ptr<ScheduledCall> done = std::move(*position);
        m_pending.erase(position);
        if (m_services.bringToFront)
            m_services.bringToFront();
        else
            showMainWindow();
        m_router.navigate(Route::detail(id));
    });
}

} // namespace pelko

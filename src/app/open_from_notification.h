#pragma once
// Opens the recording a clicked notification names, on the root view: the id waiting in
// NotificationOpenRequest is taken when the view is built (a click that came before the window) and on every
// change after. A click during the first-run onboarding is dropped for good. Otherwise the What's New sheet gives
// way, the recording is marked as awaited, a sync run is asked for (the summary may come from another device), and
// 0.4 seconds later the window comes forward with the recording's page. Main thread only.
#include "core/clock.h"

#include <QObject>
#include <QUuid>
#include <functional>
#include <list>
#include <memory>
#include <optional>

namespace pelko {

class AppRouter;

class OpenFromNotification : public QObject
{
    Q_OBJECT
public:
    static constexpr Milliseconds kOpenDelay{400};

    struct Services {
        // Brings the main window to the front. Empty: showMainWindow.
        std::function<void()> bringToFront;
        // Asks the sync engine for a run soon. Empty: the shared engine.
        std::function<void()> scheduleSync;
    };

    // Lives as long as `parent` (the root view); handles a waiting request at once.
    OpenFromNotification(AppRouter &router, Services services, QObject *parent);
    ~OpenFromNotification() override;

    void handle(const std::optional<QUuid> &projectID);

private:
    AppRouter &m_router;
    Services m_services;
    std::list<std::unique_ptr<ScheduledCall>> m_pending;
};

} // namespace pelko

#include "app/app_sidebar_router.h"

#include "app/app_router.h"
#include "app/weather_wiring.h"
#include "ui/sidebar/account/account_area.h"
#include "ui/sidebar/app_sidebar.h"
#include "ui/today/app_clock.h"
#include "ui/today/weather_store.h"

#include <QCoreApplication>

namespace pelko {

AppSidebarRouter::AppSidebarRouter(AppRouter &router, QObject *parent) : SidebarRouter(parent), m_router(&router)
{
    m_shown = router.currentRoute();
    // The stack changes for steps that leave the shown page alone (the forward history, a trim at the depth
    // limit); the sidebar hears only of a new page on top.
    connect(&router, &AppRouter::stackChanged, this, [this] {
        const Route shown = currentRoute();
        if (shown == m_shown)
            return;
        m_shown = shown;
        Q_EMIT currentRouteChanged();
    });
    connect(&router, &AppRouter::libraryFilterChanged, this, &SidebarRouter::libraryFilterChanged);
}

Route AppSidebarRouter::currentRoute() const
{
    return m_router ? m_router->currentRoute() : Route::today();
}

LibraryFilter AppSidebarRouter::libraryFilter() const
{
    return m_router ? m_router->libraryFilter() : LibraryFilter::all();
}

void AppSidebarRouter::setLibraryFilter(const LibraryFilter &filter)
{
    if (m_router)
        m_router->setLibraryFilter(filter);
}

void AppSidebarRouter::navigate(const Route &route)
{
    if (m_router)
        m_router->navigate(route);
}

QWidget *makeAppSidebar(AppRouter &router, LibraryStore &context, RecordingController &recorder,
                        ProcessingCoordinator &coordinator, AccountStore &account,
                        std::function<void()> requestQuit, ProcessStarter startProcess,
                        std::function<void()> resumeHere, QWidget *parent)
{
    auto *sidebarRouter = new AppSidebarRouter(router);
    SidebarEnvironment environment;
    environment.context = &context;
    environment.router = sidebarRouter;
    environment.recorder = &recorder;
    environment.coordinator = &coordinator;
    environment.makeAccountArea = [&context, sidebarRouter, &recorder, &account, requestQuit,
                                   startProcess = std::move(startProcess)]() -> QWidget * {
        AccountAreaEnvironment area;
        area.account = &account;
        area.library = &context;
        area.router = sidebarRouter;
        area.recorder = &recorder;
        area.requestQuit = requestQuit;
        area.startProcess = startProcess;
        return new AccountArea(std::move(area));
    };
    environment.resumeHere = std::move(resumeHere);
    auto *sidebar = new AppSidebar(std::move(environment), 0, parent);
    sidebarRouter->setParent(sidebar);
    // The Home symbol follows the application clock (its minute loop, clock and zone changes, waking from sleep),
    // which the Today page starts; the sidebar only reads it. The night symbols follow the weather's clear sky.
    AppClock &clock = AppClock::shared();
    sidebar->setNow(clock.now());
    QObject::connect(&clock, &AppClock::nowChanged, sidebar, [sidebar, &clock] { sidebar->setNow(clock.now()); });
    startWeather(QCoreApplication::instance());
    if (WeatherStore *weather = WeatherStore::shared()) {
        sidebar->setSkyClear(weather->skyClear());
        QObject::connect(weather, &WeatherStore::skyClearChanged, sidebar,
                         [sidebar, weather] { sidebar->setSkyClear(weather->skyClear()); });
    }
    return sidebar;
}

} // namespace pelko

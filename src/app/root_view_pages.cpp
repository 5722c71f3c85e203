/*
 * Builds the widget for a route in the main window and gives it the distance from the window's top
 * at which its content starts. One constexpr table maps a route kind to its names and inset style,
 * and the small lookups read from it. makePage picks the page by kind, hands the home route to
 * makeHomePage, and falls back to a placeholder for kinds without a branch or when a needed router
 * is null. The inset travels as a constructor argument, a dynamic property or a top margin,
 * depending on the page.
 */
#include "app/root_view_pages.h"

#include "app/mac_events_page.h"
#include "app/project_detail_container.h"
#include "app/project_detail_wiring.h"
#include "app/app_router.h"
#include "account/account_session.h"
#include "library/library_container.h"

#include "processing/processing_coordinator.h"
#include "recording/recording_controller.h"
#include "ui/homepage/home_view.h"
#include "ui/settings/settings_view.h"
#include "ui/trash/trash_view.h"

#include "ui/kit/page_header.h"
#include "ui/kit/theme_colors.h"

#include <QPointer>
#include <QVBoxLayout>
#include <algorithm>
#include <iterator>
#include <cmath>

using namespace Qt::StringLiterals;

namespace pelko {

namespace root_view_pages_detail {

// The string views own nothing, so a row has to point at text that lives as long as the program,
// as the literals in kPages do.
struct PageInfo {
    Route::Kind kind;
    QStringView name;
    QStringView view;
    PageInset inset;
};

// The page table: every route's page name, view and how the page learns where its content starts.
constexpr PageInfo kPages[] = {
    {Route::Kind::detail, u"detail", u"ProjectDetailContainer", PageInset::environment},
    {Route::Kind::reviewSet, u"reviewSet", u"ReviewSetView", PageInset::topPadding},
    {Route::Kind::home, u"home", u"HomeView", PageInset::environment},
    {Route::Kind::settings, u"settings", u"SettingsView", PageInset::topPadding},
    {Route::Kind::upload, u"upload", u"UploadView", PageInset::topPadding},
    {Route::Kind::workspace, u"workspace", u"RecordingWorkspaceView", PageInset::environment},
    {Route::Kind::trash, u"trash", u"TrashView", PageInset::topPadding},
    {Route::Kind::events, u"events", u"MacEventsPage", PageInset::topPadding},
    {Route::Kind::today, u"today", u"TodayView", PageInset::environment},
    {Route::Kind::review, u"review", u"MacReviewPage", PageInset::topPadding},
};

// A linear search by kind, so the order of the rows does not matter: Route::Kind::home matches the
// third row and yields "home", "HomeView" and PageInset::environment. The result is dereferenced
// directly, so a kind passed here must have a row; add one along with a new kind.
const PageInfo &pageInfo(Route::Kind kind)
{
    return *std::find_if(std::begin(kPages), std::end(kPages), [kind](const PageInfo &page) { return page.kind == kind; });
}

} // namespace root_view_pages_detail

PageInset pageInsetFor(Route::Kind kind)
{
    return root_view_pages_detail::pageInfo(kind).inset;
}

QString pageName(Route::Kind kind)
{
    return root_view_pages_detail::pageInfo(kind).name.toString();
}

QString pageViewName(Route::Kind kind)
{
    return root_view_pages_detail::pageInfo(kind).view.toString();
}

PlaceholderPage::PlaceholderPage(const QString &viewName, QWidget *parent)
    : QWidget(parent)
    , m_viewName(viewName)
{
    setObjectName(viewName);
    // makePage sets margins through layout(), so the layout has to exist once the constructor
    // returns. The equal stretches above and below the name keep it in the vertical middle.
    auto *layout = new QVBoxLayout(this);
    layout->addStretch();
    auto *name = new OneLineText(viewName, TextStyle{15, FontWeight::medium}, secondaryTextColor(), this);
    layout->addWidget(name, 0, Qt::AlignHCenter);
    layout->addStretch();
}

QWidget *makeHomePage(AppRouter &router, LibraryStore *context, qreal topInset, QWidget *parent)
{
    HomeView::Sources sources;
    HomeEnvironment &env = sources.environment;
    env.context = context;
    env.recorder = RecordingController::shared();
    env.coordinator = ProcessingCoordinator::current();
    env.translationCenter = env.coordinator ? env.coordinator->translationCenter() : nullptr;
    // The callbacks below hold a guarded pointer instead of the reference, so one that fires after
    // the router is destroyed does nothing.
    QPointer<AppRouter> r(&router);
    env.openWorkspace = [r] {
        if (r)
            r->navigate(Route::workspace());
    };
    env.openDetail = [r](const QUuid &id) {
        if (r)
            r->navigate(Route::detail(id));
    };
    env.openUpload = [r](bool paste) {
        if (!r)
            return;
        // The paste choice goes in before the navigation, so that whatever reacts to the route
        // change already finds it on the router.
        r->setUploadStartsWithPaste(paste);
        r->navigate(Route::upload());
    };
    sources.setLibraryFilter = [r](const LibraryFilter &filter) {
        if (r)
            r->setLibraryFilter(filter);
    };
    sources.setFilterDate = [r](const std::optional<Date> &day) {
        if (r)
            r->setFilterDate(day);
    };
    // True only while no user ID is stored and the container still holds account libraries. It is
    // a callback, so the answer is worked out anew at each call.
    sources.accountRecordingsHidden = [] {
        return !AccountSession::storedUserID() && LibraryContainer::holdsAccountLibraries();
    };
    auto *home = new HomeView(std::move(sources), topInset, parent);
    home->setProperty(kUnderToolbarInsetProperty, topInset);
    // The signals connected below report later changes only, so the router's present filter, day
    // and search text are copied in first.
    home->setLibraryFilter(router.libraryFilter());
    home->setFilterDate(router.filterDate());
    home->setSearchQuery(router.searchQuery());
    // With home as the context object, Qt drops the connection when the page is destroyed, so the
    // lambda cannot run on a deleted page.
    QObject::connect(&router, &AppRouter::libraryFilterChanged, home,
                     [home, r] { home->setLibraryFilter(r->libraryFilter()); });
    QObject::connect(&router, &AppRouter::filterDateChanged, home, [home, r] { home->setFilterDate(r->filterDate()); });
    QObject::connect(&router, &AppRouter::searchQueryChanged, home,
                     [home, r] { home->setSearchQuery(r->searchQuery()); });
    return home;
}

// Detail, events and home need a router; without one they end as placeholders. An empty context
// function is allowed and gives the page a null store, except that settings and the detail
// container receive the function itself.
QWidget *makePage(const Route &route, qreal topInset, QWidget *parent, AppRouter *router,
                  const std::function<LibraryStore *()> &context)
{
    if (route.kind() == Route::Kind::detail && router) {
        // A detail route must carry an id, as it is dereferenced here. The lambda builds the inner
        // page when the container calls it, and asks context for the store at that moment, not
        // when the container is made. Both the container and the inner page carry the inset
        // property.
        auto *container = new ProjectDetailContainer(
            *router, context, *route.id(),
            [topInset, router, context](MeetingProject &project) {
                QWidget *detail = makeProjectDetailPage(project, *router, context ? context() : nullptr, topInset);
                detail->setProperty(kUnderToolbarInsetProperty, topInset);
                return detail;
            },
            parent);
        container->setProperty(kUnderToolbarInsetProperty, topInset);
        return container;
    }
    if (route.kind() == Route::Kind::events && router) {
        auto *events = new MacEventsPage(*router, context ? context() : nullptr, parent);
        // Layout margins are whole pixels, so the inset is rounded to the nearest one: 51.5
        // becomes 52.
        events->layout()->setContentsMargins(0, int(std::lround(topInset)), 0, 0);
        return events;
    }
    if (route.kind() == Route::Kind::settings) {
        // Without the scene's stores the page stands on the process's own; the scene hands in the account.
        SettingsEnvironment environment;
        environment.context = context;
        return new SettingsView(std::move(environment), topInset, parent);
    }
    if (route.kind() == Route::Kind::trash) {
        auto *trash = new TrashView(context ? context() : nullptr, ProcessingCoordinator::current(), parent);
        trash->layout()->setContentsMargins(0, int(std::lround(topInset)), 0, 0);
        return trash;
    }
    if (route.kind() == Route::Kind::home && router)
        return makeHomePage(*router, context ? context() : nullptr, topInset, parent);
    // Review set, upload, workspace, today and review routes arrive here, with or without a
    // router.
    auto *page = new PlaceholderPage(pageViewName(route.kind()), parent);
    if (pageInsetFor(route.kind()) == PageInset::environment)
        page->setProperty(kUnderToolbarInsetProperty, topInset);
    // A placeholder starts its content at the inset either way, as the real page will.
    page->layout()->setContentsMargins(0, int(std::lround(topInset)), 0, 0);
    return page;
}

} // namespace pelko

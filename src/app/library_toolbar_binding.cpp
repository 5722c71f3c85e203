/*
 * Carries changes from the router and the store to two widgets that may be bound at different
 * times. Store signals lead through one queued refetch to fill, which reads the lists; router
 * signals lead to pushRouterState, which copies the filters. A change of page leads to
 * followRoute, which fades the title and first fills it if fill passed it over while another page
 * was shown. Bound widgets are held weakly, so each path tests its pointer before use.
 */
#include "app/library_toolbar_binding.h"

#include "app/app_router.h"
#include "library/library_filtering.h"
#include "library/library_store.h"
#include "model/course_category.h"
#include "model/meeting_project.h"
#include "ui/kit/spring.h"
#include "ui/library/library_toolbar.h"

#include <QGraphicsOpacityEffect>

namespace pelko {

LibraryToolbarBinding::LibraryToolbarBinding(AppRouter &router, LibraryStore &store, QObject *parent)
    : QObject(parent), m_router(router), m_store(&store)
{
    connect(&store, &LibraryStore::contentsChanged, this, &LibraryToolbarBinding::scheduleRefetch);
    connect(&store, &LibraryStore::recordEdited, this, &LibraryToolbarBinding::scheduleRefetch);
    connect(&m_router, &AppRouter::libraryFilterChanged, this, &LibraryToolbarBinding::pushRouterState);
    connect(&m_router, &AppRouter::filterDateChanged, this, &LibraryToolbarBinding::pushRouterState);
    connect(&m_router, &AppRouter::searchQueryChanged, this, &LibraryToolbarBinding::pushRouterState);
    connect(&m_router, &AppRouter::stackChanged, this, [this] { followRoute(true); });
    m_titleFade = new SpringAnimation(this);
    m_titleFade->setTimingCurve(easeOutCurve(), Milliseconds(kTitleFadeMilliseconds));
    connect(m_titleFade, &SpringAnimation::valueChanged, this, [this](const QVariant &value) {
        if (!m_title)
            return;
        if (auto *fade = qobject_cast<QGraphicsOpacityEffect *>(m_title->graphicsEffect()))
            fade->setOpacity(value.toReal());
    });
    // The route is read when the fade ends, not when it began: a title whose page has come back by
    // then stays visible.
    connect(m_titleFade, &SpringAnimation::finished, this, [this] {
        if (m_title && m_router.currentRoute() != Route::home())
            m_title->hide();
    });
}

void LibraryToolbarBinding::bindTitle(ToolbarLibraryTitle *title)
{
    m_title = title;
    // followRoute looks this effect up on the title, so it has to be set before the call below.
    title->setGraphicsEffect(new QGraphicsOpacityEffect(title));
    fill(nullptr, title);
    pushRouterState();
    followRoute(false);
}

void LibraryToolbarBinding::bindDateButton(ToolbarDateButton *button)
{
    m_button = button;
    connect(button, &ToolbarDateButton::filterDateRequested, this,
            [this](std::optional<Date> day) { m_router.setFilterDate(day); });
    fill(button, nullptr);
    pushRouterState();
}

void LibraryToolbarBinding::scheduleRefetch()
{
    // A save or a batch of edits writes many properties at once: one fetch after them all.
    if (m_refetchPending)
        return;
    m_refetchPending = true;
    QMetaObject::invokeMethod(this, &LibraryToolbarBinding::refetch, Qt::QueuedConnection);
}

void LibraryToolbarBinding::refetch()
{
    // Cleared before the fetch, so a change signalled while fill runs queues another one.
    m_refetchPending = false;
    fill(m_button, m_title);
}

void LibraryToolbarBinding::fill(ToolbarDateButton *button, ToolbarLibraryTitle *title)
{
    // Off the home page the title drops out here, and a call made for it alone ends below without
    // a fetch.
    if (title && m_router.currentRoute() != Route::home()) {
        m_titleStale = true;
        title = nullptr;
    }
    if (!m_store || (!button && !title))
        return;
    if (title)
        m_titleStale = false;
    // A fetch without a value counts as an empty list, which replaces what the widgets showed.
    const QList<MeetingProject *> projects = m_store->fetchProjects(activeProjectsQuery()).value_or(QList<MeetingProject *>{});
    if (button)
        button->setProjects(projects);
    if (title) {
        title->setCategories(m_store->fetchCategories(RecordQuery{{}, {SortOrder::by(CourseCategory::Property::sortIndex)}})
                                 .value_or(QList<CourseCategory *>{}));
        title->setProjects(projects);
    }
}

void LibraryToolbarBinding::pushRouterState()
{
    if (m_button) {
        m_button->setLibraryFilter(m_router.libraryFilter());
        m_button->setFilterDate(m_router.filterDate());
    }
    if (m_title) {
        m_title->setLibraryFilter(m_router.libraryFilter());
        m_title->setFilterDate(m_router.filterDate());
        m_title->setSearchQuery(m_router.searchQuery());
    }
}

void LibraryToolbarBinding::followRoute(bool animated)
{
    if (!m_title)
        return;
    const bool shown = m_router.currentRoute() == Route::home();
    auto *fade = qobject_cast<QGraphicsOpacityEffect *>(m_title->graphicsEffect());
    const qreal target = shown ? 1.0 : 0.0;
    if (shown && m_titleStale)
        fill(nullptr, m_title);
    if (shown)
        m_title->show();
    if (!animated || !fade) {
        // A fade still running would go on writing its own opacity over the target.
        m_titleFade->stop();
        if (fade)
            fade->setOpacity(target);
        m_title->setVisible(shown);
        return;
    }
    // Starts at the opacity reached so far: turned back at 0.4, the title goes from 0.4 to 1
    // without a jump. Hiding is left to the finished handler.
    m_titleFade->animate(fade->opacity(), target);
}

} // namespace pelko

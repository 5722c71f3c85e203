/*
 * Passes the page's search calls straight to the application router and keeps no copy of the query
 * or counter, so the two cannot drift apart.
 */
#include "app/workspace_page_router.h"

#include "app/app_router.h"

namespace pelko {

WorkspacePageRouter::WorkspacePageRouter(AppRouter &router, QObject *parent)
    : RecordingPageRouter(parent), m_router(router)
{
    // Signals are chained to signals: setPageQuery() emits nothing itself, and listeners hear of a
    // change through the router.
    connect(&router, &AppRouter::pageQueryChanged, this, &RecordingPageRouter::pageQueryChanged);
    connect(&router, &AppRouter::pageSearchAdvanceChanged, this, &RecordingPageRouter::pageSearchAdvanceChanged);
}

QString WorkspacePageRouter::pageQuery() const
{
    return m_router.pageQuery();
}

void WorkspacePageRouter::setPageQuery(const QString &query)
{
    m_router.setPageQuery(query);
}

int WorkspacePageRouter::pageSearchAdvance() const
{
    return m_router.pageSearchAdvance();
}

} // namespace pelko

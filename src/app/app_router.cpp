#include "app/app_router.h"

#include <QPointer>
#include <QScopedValueRollback>

namespace pelko {

namespace app_router_detail {

QPointer<AppRouter> &sharedRouter()
{
    static QPointer<AppRouter> router;
    return router;
}

} // namespace app_router_detail

AppRouter::AppRouter(QObject *parent)
    : QObject(parent)
{
    QPointer<AppRouter> &shared = app_router_detail::sharedRouter();
    if (!shared)
        shared = this;
}

AppRouter *AppRouter::shared()
{
    return app_router_detail::sharedRouter();
}

template<typename T>
void AppRouter::assign(T &member, const T &value, void (AppRouter::*changed)())
{
    if (member == value)
        return;
    member = value;
    Q_EMIT(this->*changed)();
}

Route AppRouter::currentRoute() const
{
    return m_stack.isEmpty() ? Route::today() : m_stack.constLast();
}

void AppRouter::navigate(const Route &route)
{
    if (route == currentRoute())
        return;
    setForwardStack({});
    show(route);
}

void AppRouter::goBack()
{
    if (m_stack.isEmpty())
        return;
    stepBack();
}

void AppRouter::goForward()
{
    if (m_forwardStack.isEmpty())
        return;
    const Route route = takeLastForward();
    // Straight to show(): the rest of the forward history stays, and there is no "already shown" check.
    show(route);
}

void AppRouter::requestNewRecording(Recorder &recorder, bool startNow)
{
    if (recorder.isActive()) {
        navigate(Route::workspace());
        return;
    }
    // Already on an empty workspace: the workspace itself starts the recording when it sees the request.
    if (startNow && currentRoute() == Route::workspace() && recorder.isIdle() && !recorder.holdsProject()) {
        if (m_raiseQuickRecord)
            m_raiseQuickRecord();
        return;
    }
    recorder.reset();
    navigate(Route::workspace());
}

void AppRouter::leaveLibraryPages(bool shownBelongsToOldLibrary)
{
    const auto itemPage = [](const Route &route) { return route.id().has_value(); };
    if (shownBelongsToOldLibrary || itemPage(currentRoute())) {
        navigate(Route::today());
        return;
    }
    QList<Route> stack = m_stack;
    QList<Route> forward = m_forwardStack;
    stack.removeIf(itemPage);
    forward.removeIf(itemPage);
    setForwardStack(std::move(forward));
    setStack(std::move(stack));
}

void AppRouter::setPendingLeave(const std::optional<PendingLeave> &leave)
{
    // Every assignment is reported: the root view carries a stored leave out as soon as it hears of it.
    m_pendingLeave = leave;
    Q_EMIT pendingLeaveChanged();
}

void AppRouter::performPendingLeave()
{
    if (!m_pendingLeave)
        return;
    const PendingLeave leave = *m_pendingLeave;
    setPendingLeave(std::nullopt);

    if (!leave.target) {
        goBack();
        return;
    }
    const Route &target = *leave.target;
    // A leave towards the page ahead is a step forward; anywhere else it is a new navigation.
    if (!m_forwardStack.isEmpty() && m_forwardStack.constLast() == target)
        takeLastForward();
    else
        setForwardStack({});
    show(target);
}

void AppRouter::show(const Route &route)
{
    // Nothing in the router animates a page switch; the workspace and the events page additionally tell views
    // to hold back their own animations while they react.
    const bool unanimated = route.kind() == Route::Kind::workspace || route.kind() == Route::Kind::events;
    const QScopedValueRollback<bool> animations(m_animationsDisabled, unanimated);
    place(route);
}

void AppRouter::place(const Route &route)
{
    if (route.kind() == Route::Kind::today) {
        setStack({});
        return;
    }
    if (route.kind() == Route::Kind::home) {
        setStack({route});
        return;
    }
    QList<Route> stack = m_stack;
    const qsizetype existing = stack.lastIndexOf(route);
    // Reopening a page in the history makes it the top again, so no page occurs twice.
    if (existing >= 0)
        stack.remove(existing + 1, stack.size() - existing - 1);
    else
        stack.append(route);
    if (stack.size() > kMaxStackDepth)
        stack.remove(0, stack.size() - kMaxStackDepth);
    setStack(std::move(stack));
}

void AppRouter::stepBack()
{
    QList<Route> stack = m_stack;
    QList<Route> forward = m_forwardStack;
    forward.append(stack.takeLast());
    setStack(std::move(stack));
    setForwardStack(std::move(forward));
}

Route AppRouter::takeLastForward()
{
    QList<Route> forward = m_forwardStack;
    const Route route = forward.takeLast();
    setForwardStack(std::move(forward));
    return route;
}

void AppRouter::setStack(QList<Route> stack)
{
    assign(m_stack, stack, &AppRouter::stackChanged);
}

void AppRouter::setForwardStack(QList<Route> stack)
{
    assign(m_forwardStack, stack, &AppRouter::forwardStackChanged);
}

void AppRouter::setUploadStartsWithPaste(bool paste)
{
    assign(m_uploadStartsWithPaste, paste, &AppRouter::uploadStartsWithPasteChanged);
}

void AppRouter::openUpload(bool paste)
{
    // A page made by the navigation reads the flag; one already shown in the other mode is told, since a request for
    // the file mode leaves the flag as it was.
    setUploadStartsWithPaste(paste);
    navigate(Route::upload());
    Q_EMIT uploadModeRequested(paste);
}

void AppRouter::setRecordingActive(bool active)
{
    assign(m_recordingActive, active, &AppRouter::recordingActiveChanged);
}

void AppRouter::setSearchQuery(const QString &query)
{
    assign(m_searchQuery, query, &AppRouter::searchQueryChanged);
}

void AppRouter::setPageQuery(const QString &query)
{
    assign(m_pageQuery, query, &AppRouter::pageQueryChanged);
}

void AppRouter::setLibraryFilter(const LibraryFilter &filter)
{
    assign(m_libraryFilter, filter, &AppRouter::libraryFilterChanged);
}

void AppRouter::setFilterDate(const std::optional<Date> &date)
{
    assign(m_filterDate, date, &AppRouter::filterDateChanged);
}

void AppRouter::setPageSearchAdvance(int advance)
{
    assign(m_pageSearchAdvance, advance, &AppRouter::pageSearchAdvanceChanged);
}

} // namespace pelko

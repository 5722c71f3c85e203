/*
 * Fills the page with one events view, passes the router's search text on to it, and answers an
 * opened event by navigating at once and setting the page query later.
 */
#include "app/mac_events_page.h"

#include "app/app_router.h"
#include "core/grapheme_text.h"
#include "ui/events/events_view.h"

#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace pelko {

namespace mac_events_page_detail {

// Ties one scheduled call to a parent object: the call's handle goes when the holder does.
class PendingPageQuery : public QObject
{
public:
    using QObject::QObject;
    std::unique_ptr<ScheduledCall> call;
};

} // namespace mac_events_page_detail

MacEventsPage::MacEventsPage(AppRouter &router, LibraryStore *library, QWidget *parent)
    : QWidget(parent)
    , m_router(router)
{
    setObjectName(u"MacEventsPage"_s);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    EventsView::Sources sources;
    sources.library = library;
    // The callback captures the router, not the page, as openFromEvents needs no page.
    m_view = new EventsView(sources, router.searchQuery(),
                            [&router](const QUuid &id, const QString &text) { openFromEvents(router, id, text); },
                            this);
    layout->addWidget(m_view);
    connect(&router, &AppRouter::searchQueryChanged, m_view,
            [this] { m_view->setSearchText(m_router.searchQuery()); });
}

void MacEventsPage::openFromEvents(AppRouter &router, const QUuid &id, const QString &text)
{
    router.navigate(Route::detail(id));
    const QString query = graphemePrefix(text, kPageQueryLimit);
    // The pending call belongs to the router, which outlives the events page this was called from.
    auto *pending = new mac_events_page_detail::PendingPageQuery(&router);
    pending->call = Clock::shared().callAfter(kPageQueryDelay, pending, [&router, query, pending] {
        router.setPageQuery(query);
        // Not deleted directly: the holder owns the call whose function is still running.
        pending->deleteLater();
    });
}

} // namespace pelko

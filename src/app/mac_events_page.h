#pragma once
// The events page in the main window: the events view filtered by the toolbar's global query, and opening a
// recording from it with the event's text as that recording's in-page search. Main thread only.
#include "core/clock.h"

#include <QUuid>
#include <QWidget>

namespace pelko {

class AppRouter;
class EventsView;
class LibraryStore;

class MacEventsPage : public QWidget
{
    Q_OBJECT
public:
    // The recording's page is up by then and ready to search.
    static constexpr Milliseconds kPageQueryDelay{450};
    static constexpr qsizetype kPageQueryLimit = 24;

    // `library`: the recordings whose events are shown; none shows the manual events alone.
    MacEventsPage(AppRouter &router, LibraryStore *library, QWidget *parent = nullptr);

    EventsView *eventsView() const { return m_view; }

    // Opens the recording at once; its in-page query follows shortly, from the first 24 characters of `text`.
    // The query is set even when this page is gone by then.
    static void openFromEvents(AppRouter &router, const QUuid &id, const QString &text);

private:
    AppRouter &m_router;
    EventsView *m_view;
};

} // namespace pelko

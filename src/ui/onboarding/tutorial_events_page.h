#pragma once
// The mock Events page: a header with "New Event" and its menu, a small month grid, the card of today's classes
// and the events of the next seven days. A pure function of four switches, laid out in the shell's page; the open
// menu hangs below the button over the grid and the classes card.
#include "core/date.h"
#include "ui/onboarding/tutorial_node.h"

namespace pelko {

// One event card of the "Next 7 Days" list, its nodes placed in `frame` under ids starting with `id`.
struct TutorialEventRow {
    QString title;
    Date date;
    QString source;
    bool highlight = false;

    TutorialNodes nodes(const QString &id, const QRectF &frame) const;
};

struct TutorialEventsPage {
    // The demo timetable was imported: the classes card lists the demo classes.
    bool classes = false;
    // The demo assignment was added: it leads the "Next 7 Days" list, highlighted.
    bool added = false;
    // "New Event" carries the tap hint and target.
    bool plusTarget = false;
    // The "New Event" menu is open; its "Add Timetable or Exams" row is then always a target.
    bool menuOpen = false;

    static constexpr qreal kMenuWidth = 300;

    // In page coordinates, from the page's top-left corner.
    TutorialNodes nodes() const;
};

} // namespace pelko

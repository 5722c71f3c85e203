#pragma once
// A long study page built in steps as it scrolls: the widgets of a step are made only once the part already built
// reaches less than two pages below what the nearest scrolling page shows, so a set of a thousand items opens with
// the few that show.
#include <QPointer>
#include <functional>

class QScrollBar;
class QWidget;

namespace pelko {

// Builds steps into `column` (with `buildStep`, while `hasMore`) until they reach two pages past the view of the
// scroll area `column` lies in; all at once when it lies in none. `followed` keeps the scroll bar being watched:
// its moves and range changes call `again`, as does the turn after a step, once the step is laid out.
void fillScrollingPageToView(QWidget *column, QPointer<QScrollBar> &followed, const std::function<bool()> &hasMore,
                             const std::function<void()> &buildStep, const std::function<void()> &again);

} // namespace pelko

#pragma once
// Asking the accessibility tree what a screen reader asks through the desktop's accessibility bridge. A walk of the
// tree that stops at a list or a table (as the screen check's reach does) never asks a view for its cells, but a
// screen reader does: it reads each element's children by their index, every cell of a table by its row and column,
// and each child's place in its parent. Qt prints a warning when a view is asked for a child that its own count
// promised and that is not there, so running this over a screen turns such a view into a warning the walks collect.
class QWidget;

namespace pelko::test {

// Asks every element reachable from `root`'s element, hidden ones and the cells of views included, for its
// children, name, state and place, and every table for its cells. Returns how many elements it asked.
int askAsAssistiveTechnology(QWidget *root);

// The same for every window shown now (the main window, its dialogs, popups and menus).
int askShownWindowsAsAssistiveTechnology();

} // namespace pelko::test

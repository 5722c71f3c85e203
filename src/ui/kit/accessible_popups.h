#pragma once
// Popup windows (context menus, the menus of a card's More button) as children of the application's element.
// Qt's own application element lists the top-level windows but leaves popups out, so a screen reader walking
// the tree from the application never meets an open menu and cannot reach its entries; the menu itself already
// names the application as its parent.

namespace pelko {

// Installs the application element that lists the open popups after the windows. Safe to call more than once;
// an application element made before the first call is made again in the new form.
void exposePopupWindows();

} // namespace pelko

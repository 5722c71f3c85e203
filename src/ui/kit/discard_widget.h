#pragma once

class QWidget;

namespace pelko {

// Takes a widget out of view and out of its parent at once and deletes it on the next turn of the event loop.
// Pages, rows and bodies are replaced from the click handlers of buttons they hold; deleting them there would
// free the button while Qt is still delivering its mouse event.
void discardWidget(QWidget *widget);

} // namespace pelko

#pragma once
// Rich text that is read, not edited: selectable with mouse and keyboard, links reported but never followed by the
// browser itself, no frame, caret or scroll bars, and the background behind it showing through. Its height
// follows its width (the caller answers heightForWidth).
class QTextBrowser;

namespace pelko {

void setUpSelectableText(QTextBrowser *browser);

} // namespace pelko

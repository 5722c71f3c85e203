#pragma once
// Tooltips of text from users, servers, models and files. Qt draws a tooltip as rich text whenever its first line
// looks like markup, so a name holding "<img src=…>" would load and draw that file; a tooltip made here shows its
// text exactly as written.
#include <QString>

namespace pelko {

// `text` in the form a tooltip shows as written: unchanged when Qt takes it for plain text, escaped rich text with
// its line breaks kept otherwise.
QString plainToolTip(const QString &text);
// What a tooltip of `tip` shows, as plain text: the words of a rich tooltip, a plain one as it is.
QString toolTipShownText(const QString &tip);

} // namespace pelko

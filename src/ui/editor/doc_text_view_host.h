#pragma once
// What the document text view needs of the view that embeds it (the editor's coordinator). The view never opens a
// link itself: every click on one is handed here.
#include <QUrl>

namespace pelko {

class DocTextView;

class DocTextViewHost
{
public:
    virtual ~DocTextViewHost() = default;
    // The selection or focus changed through a gesture of the view (a press in the text, before and after).
    virtual void selectionChanged(DocTextView &view) = 0;
    // A click on a link at character `index`; counts as handled, whatever the host does.
    virtual void clickedOnLink(DocTextView &view, const QUrl &url, qsizetype index) = 0;
    // The text changed and the changed characters were restyled.
    virtual void textDidChange(DocTextView &view) = 0;
};

} // namespace pelko

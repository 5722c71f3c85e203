#pragma once
// What the document text view needs of the view that embeds it (the editor's coordinator). The view never opens a
// link itself: every click on one is handed here.
#include "model/document/chained_notes.h"
#include "ui/editor/format_action.h"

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

    // The context menu's commands; a host that offers none of them keeps these.
    // Shows the floating toolbar over the selection with its Ask AI panel open.
    virtual void askAI() {}
    // Carries out a toolbar action on the host's text view.
    virtual void perform(const FormatAction &action) { Q_UNUSED(action); }
    // Restores the blocks of `range` to the text the AI summary gave them.
    virtual void restoreAIOriginal(ChainedNotes::TextRange range) { Q_UNUSED(range); }
    virtual void refreshFormatState() {}
    virtual void positionToolbar(bool recomputeSide) { Q_UNUSED(recomputeSide); }
    virtual void hideToolbar() {}
};

} // namespace pelko

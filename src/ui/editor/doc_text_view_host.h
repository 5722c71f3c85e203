#pragma once
// What the document text view needs of the view that embeds it (the editor's coordinator). The view never opens a
// link itself: every click on one is handed here.
#include "model/document/chained_notes.h"
#include "ui/editor/format_action.h"

#include <QStringList>
#include <QUrl>
#include <optional>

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

    // A word the spell checker flags, with its replacements.
    struct Misspelling {
        ChainedNotes::TextRange range;
        QStringList suggestions;
    };
    // The flagged word at character `index`; none where nothing is flagged (or spelling is off).
    virtual std::optional<Misspelling> misspellingAt(qsizetype index) const
    {
        Q_UNUSED(index);
        return std::nullopt;
    }
};

} // namespace pelko

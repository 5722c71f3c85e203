#pragma once
// The QTextDocument side of the bridge between a document and the editor: each paragraph of the attributed text
// one QTextBlock whose block format holds the paragraph's signature, each run's "pelko.doc." keys user
// properties of its QTextCharFormat. A document converted into a QTextDocument and back keeps every block and run.
#include "model/document/attributed_text.h"
#include "model/document/summary_document.h"

#include <QVariant>

class QTextDocument;

namespace pelko {

class DocTextDocument
{
public:
    // Replaces the document's content; its undo history is cleared. No display format is set (DocStyle does that).
    static void setAttributedText(QTextDocument *document, const AttributedText &text);
    // The private keys of the document's text; display formats are left behind. A trailing empty block's
    // signature travels as "pelko.doc.next" on the last line break, as the document model expects.
    static AttributedText attributedText(const QTextDocument *document);

    // A run key's value as the text keeps it: 64-bit integers that fit become ints, which Qt's format lookup
    // can tell apart. Every writer of run keys goes through it.
    static QVariant propertyValue(const QVariant &value);

    static void load(QTextDocument *document, const SummaryDocument &content);
    // Version 1, no feedback; an empty text gives one block of the first block's format.
    static SummaryDocument document(const QTextDocument *document);
};

} // namespace pelko

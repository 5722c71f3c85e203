#pragma once
// A small RTF writer for the editor's Copy: Qt reads and writes HTML but no RTF, and word processors and mail
// programs paste RTF more faithfully. It writes what the portable text carries: paragraphs with their indents,
// bold, italic, underline and strike-through, font size, monospaced runs, text colour and links.
#include <QByteArray>

class QTextDocument;

namespace pelko {

class RtfWriter
{
public:
    // The whole text as RTF; empty for an empty text.
    static QByteArray rtf(const QTextDocument &text);
};

} // namespace pelko

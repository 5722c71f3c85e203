#pragma once
// Paragraphs of the editor's text as its text system sees them, in UTF-16 units: a paragraph ends after "\n",
// "\r", the pair "\r\n" or U+2029, separator included. U+2028 breaks a line inside a paragraph and ends nothing.
#include <QStringView>

namespace pelko {

struct TextParagraph {
    qsizetype start = 0;
    qsizetype contentEnd = 0; // [start, contentEnd) is the content, [contentEnd, end) the separator
    qsizetype end = 0;

    qsizetype length() const { return end - start; }

    static bool endsParagraph(QChar c) { return c == u'\n' || c == u'\r' || c == QChar(0x2029); }

    // The paragraph starting at `start`, which must lie inside the text.
    static TextParagraph startingAt(QStringView text, qsizetype start);
    // The paragraph holding the unit at `index`, which must lie inside the text.
    static TextParagraph containing(QStringView text, qsizetype index);

    // Visits the paragraphs from `first` on, counting from 0, until `visit(index, paragraph)` answers true.
    template<typename Visit>
    static void walk(QStringView text, Visit visit, qsizetype first = 0)
    {
        qsizetype index = 0;
        for (qsizetype start = first; start < text.size(); ++index) {
            const TextParagraph paragraph = startingAt(text, start);
            if (visit(index, paragraph))
                return;
            start = paragraph.end;
        }
    }
};

} // namespace pelko

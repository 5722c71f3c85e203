#include "model/document/text_paragraph.h"

namespace pelko {

TextParagraph TextParagraph::startingAt(QStringView text, qsizetype start)
{
    qsizetype i = start;
    while (i < text.size() && !endsParagraph(text[i]))
        ++i;
    qsizetype end = i;
    if (i < text.size())
        end = (text[i] == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') ? i + 2 : i + 1;
    return {start, i, end};
}

TextParagraph TextParagraph::containing(QStringView text, qsizetype index)
{
    // The "\n" of a "\r\n" belongs to the paragraph that the "\r" ends.
    qsizetype i = (text[index] == u'\n' && index > 0 && text[index - 1] == u'\r') ? index - 2 : index - 1;
    while (i >= 0 && !endsParagraph(text[i]))
        --i;
    return startingAt(text, i + 1);
}

} // namespace pelko

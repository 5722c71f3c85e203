/*
 * Trims a text by moving two indices inward past blank characters and copying out what lies
 * between them.
 */
#include "core/trimmed_text.h"

namespace pelko {

bool isTrimmedSpace(QChar c)
{
    const char16_t u = c.unicode();
    // These are control characters in Unicode, so the category test below would miss them.
    if (u == 0x09 || (u >= 0x0A && u <= 0x0D) || u == 0x85)
        return true;
    switch (c.category()) {
    case QChar::Separator_Space:
    case QChar::Separator_Line:
    case QChar::Separator_Paragraph: return true;
    default: return false;
    }
}

QString trimmedText(QStringView text)
{
    qsizetype start = 0;
    qsizetype end = text.size();
    while (start < end && isTrimmedSpace(text.at(start)))
        ++start;
    while (end > start && isTrimmedSpace(text.at(end - 1)))
        --end;
    return text.mid(start, end - start).toString();
}

} // namespace pelko

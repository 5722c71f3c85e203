/*
 * Both trims move an index in from each end and copy what lies between, so matching characters
 * inside the text stay.
 */
#include "core/space_trim.h"

namespace pelko {

namespace space_trim_detail {

bool isSpace(QChar c)
{
    // Tab and line breaks are control characters, not Separator_Space, so the tab needs its own
    // test.
    return c == u'\t' || c.category() == QChar::Separator_Space;
}

} // namespace space_trim_detail

QString trimmedOfSpaces(const QString &text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && space_trim_detail::isSpace(text.at(begin)))
        ++begin;
    // For a text of spaces only, begin has already reached end and the result is empty.
    while (end > begin && space_trim_detail::isSpace(text.at(end - 1)))
        --end;
    return text.mid(begin, end - begin);
}

QString trimmingCharacters(const QString &text, QStringView characters)
{
    qsizetype from = 0;
    qsizetype to = text.size();
    while (from < to && characters.contains(text.at(from)))
        ++from;
    while (to > from && characters.contains(text.at(to - 1)))
        --to;
    return text.mid(from, to - from);
}

} // namespace pelko

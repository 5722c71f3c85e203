#include "core/grapheme_text.h"

#include <QTextBoundaryFinder>

namespace pelko {

qsizetype graphemeCount(const QString &text)
{
    if (text.isEmpty())
        return 0;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype count = 0;
    while (finder.toNextBoundary() >= 0)
        ++count;
    return count;
}

namespace {

qsizetype utf8Length(QStringView text)
{
    qsizetype bytes = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t u = text.at(i).unicode();
        if (u < 0x80) {
            bytes += 1;
        } else if (u < 0x800) {
            bytes += 2;
        } else if (QChar::isHighSurrogate(u) && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
            bytes += 4;
            ++i;
        } else {
            bytes += 3; // a lone surrogate is written as U+FFFD
        }
    }
    return bytes;
}

} // namespace

QString graphemePrefix(const QString &text, qsizetype count, qsizetype maxUtf8Bytes)
{
    if (count <= 0)
        return {};
    if (text.size() <= count && (maxUtf8Bytes < 0 || utf8Length(text) <= maxUtf8Bytes))
        return text; // a cluster is at least one code unit
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype end = 0;
    qsizetype bytes = 0;
    for (qsizetype i = 0; i < count; ++i) {
        const qsizetype next = finder.toNextBoundary();
        if (next < 0)
            break;
        if (maxUtf8Bytes >= 0) {
            bytes += utf8Length(QStringView(text).mid(end, next - end));
            if (bytes > maxUtf8Bytes)
                break;
        }
        end = next;
    }
    return text.left(end);
}

} // namespace pelko

#include "live/notes_body_format.h"

#include <QRegularExpression>

using namespace Qt::StringLiterals;

namespace pelko {

namespace notes_body_format_detail {

bool isLineEnd(QChar c)
{
    return c == u'\n' || c == u'\r' || c == u'\v' || c == u'\f' || c == QChar(0x85) || c == QChar(0x2028)
           || c == QChar(0x2029);
}

// Spaces and tabs (any white space but line ends) at both ends.
QString trimmedLine(const QString &line)
{
    qsizetype begin = 0;
    qsizetype end = line.size();
    while (begin < end && line.at(begin).isSpace())
        ++begin;
    while (end > begin && line.at(end - 1).isSpace())
        --end;
    return line.mid(begin, end - begin);
}

DocBlock block(DocBlock::Kind kind, const QString &text, bool checked = false)
{
    DocBlock made;
    made.kind = kind;
    made.checked = checked;
    made.runs = {DocRun{text}};
    return made;
}

DocBlock blockOf(const QString &line)
{
    using Kind = DocBlock::Kind;
    static const QRegularExpression numbered(u"^\\d+\\. "_s);
    struct Prefix {
        QStringView text;
        Kind kind;
    };
    static const Prefix prefixes[] = {{u"### ", Kind::h3}, {u"## ", Kind::h2}, {u"# ", Kind::h1},
                                      {u"- [ ] ", Kind::todo}};
    for (const Prefix &prefix : prefixes) {
        if (line.startsWith(prefix.text))
            return block(prefix.kind, line.mid(prefix.text.size()));
    }
    if (line.toLower().startsWith(u"- [x] "))
        return block(Kind::todo, line.mid(6), true);
    if (line.startsWith(u"- ") || line.startsWith(u"* "))
        return block(Kind::bullet, line.mid(2));
    if (line.startsWith(u"> "))
        return block(Kind::quote, line.mid(2));
    if (const QRegularExpressionMatch match = numbered.match(line); match.hasMatch())
        return block(Kind::numbered, line.mid(match.capturedLength()));
    return block(Kind::text, line);
}

} // namespace notes_body_format_detail

SummaryDocument markdownToDocument(const QString &text)
{
    namespace detail = notes_body_format_detail;
    SummaryDocument document;
    qsizetype start = 0;
    for (qsizetype i = 0; i <= text.size(); ++i) {
        if (i < text.size() && !detail::isLineEnd(text.at(i)))
            continue;
        const QString line = detail::trimmedLine(text.mid(start, i - start));
        start = i + 1;
        if (!line.isEmpty())
            document.blocks.push_back(detail::blockOf(line));
    }
    if (document.blocks.empty())
        document.blocks.push_back(detail::block(DocBlock::Kind::text, QString()));
    return document;
}

std::optional<SummaryDocument> decodeNotesBody(const std::optional<QString> &format, const QString &body)
{
    if (format == u"pelko-doc"_s)
        return SummaryDocument::canonical(body);
    if (format == u"markdown"_s || format == u"text"_s)
        return SummaryDocument::canonical(markdownToDocument(body).blocks);
    return std::nullopt;
}

} // namespace pelko

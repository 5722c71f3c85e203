// The Markdown of a document, as the chat context, share links, exports and the clipboard read it. Links, sizes,
// list text styles, spacing and time references are not written, and nothing is escaped.
#include "model/document/summary_document.h"

#include <QStringList>

using namespace Qt::StringLiterals;

namespace pelko {

namespace summary_document_markdown_detail {

bool isSpaceOrTab(QChar c)
{
    return c == u' ' || c == u'\t';
}

// Returns a view into the given text, so it must not outlive that text. Line breaks are not
// trimmed.
QStringView trimmedSpacesAndTabs(QStringView text)
{
    qsizetype start = 0;
    qsizetype end = text.size();
    while (start < end && isSpaceOrTab(text[start]))
        ++start;
    while (end > start && isSpaceOrTab(text[end - 1]))
        --end;
    return text.sliced(start, end - start);
}

// Levels arrive from synced documents as any 64-bit number; no editor nests anywhere near this deep, and an
// absurd level must not turn into a gigantic allocation.
constexpr qint64 kMaxIndentLevel = 100;

QString indentation(qint64 level)
{
    // Level 2 gives four spaces, zero and negative levels give none, and anything above 100 gives
    // 200 spaces.
    return level > 0 ? u"  "_s.repeated(std::min(level, kMaxIndentLevel)) : QString();
}

} // namespace

// Runs are joined without separators, so the spaces between words have to come from the runs
// themselves. Runs with a segment add nothing.
QString SummaryDocument::inlineMarkdown(const std::vector<DocRun> &runs)
{
    QString result;
    for (const DocRun &run : runs) {
        if (run.segment)
            continue;
        // A blank run goes in without marks, since "** **" would show its asterisks; its spaces
        // are kept to hold the neighbouring words apart.
        if (summary_document_markdown_detail::trimmedSpacesAndTabs(run.text).isEmpty()) {
            result += run.text;
            continue;
        }
        QString piece = run.text;
        // Marks are added from the inside out, so the code mark stays next to the text: "x" with
        // all four formats becomes "***~~`x`~~***".
        if (run.code)
            piece = u'`' + piece + u'`';
        if (run.strike)
            piece = u"~~"_s + piece + u"~~"_s;
        if (run.italic)
            piece = u'*' + piece + u'*';
        if (run.bold)
            piece = u"**"_s + piece + u"**"_s;
        result += piece;
    }
    // Spaces at the edges may come from blank runs or from a skipped segment run, so trimming
    // waits until the runs are joined.
    return summary_document_markdown_detail::trimmedSpacesAndTabs(result).toString();
}

QString SummaryDocument::markdown() const
{
    QStringList lines;
    std::optional<DocBlock::Kind> previousKind;
    qint64 counter = 0;
    for (const DocBlock &block : blocks) {
        // Numbered blocks in a row count 1, 2, 3. A block of another kind, a bullet included, sets
        // the counter to 0, so the next numbered block starts again at 1.
        counter = block.kind == DocBlock::Kind::numbered ? counter + 1 : 0;
        // A blank line separates neighbouring blocks unless both are list items, of whatever list
        // kind. The first block has no previous kind and so gets no blank line before it.
        if (previousKind && !(previousKind->isList() && block.kind.isList()))
            lines.append(QString());
        const QString inlineText = inlineMarkdown(block.runs);
        switch (block.kind.value()) {
        case DocBlock::Kind::text:
        case DocBlock::Kind::header:
        case DocBlock::Kind::footer:
            lines.append(inlineText);
            break;
        case DocBlock::Kind::h1:
        // Both top levels share one mark, so the output never has a heading above "##"; h4 to h6
        // share "####" in the same way.
        case DocBlock::Kind::h2:
            lines.append(u"## "_s + inlineText);
            break;
        case DocBlock::Kind::h3:
            lines.append(u"### "_s + inlineText);
            break;
        case DocBlock::Kind::h4:
        case DocBlock::Kind::h5:
        case DocBlock::Kind::h6:
            lines.append(u"#### "_s + inlineText);
            break;
        case DocBlock::Kind::bullet:
            lines.append(summary_document_markdown_detail::indentation(block.level) + u"- "_s + inlineText);
            break;
        case DocBlock::Kind::numbered:
            lines.append(summary_document_markdown_detail::indentation(block.level) + QString::number(counter) + u". "_s + inlineText);
            break;
        case DocBlock::Kind::todo:
            lines.append(summary_document_markdown_detail::indentation(block.level) + (block.checked ? u"- [x] "_s : u"- [ ] "_s) + inlineText);
            break;
        case DocBlock::Kind::quote:
            lines.append(u"> "_s + inlineText);
            break;
        case DocBlock::Kind::code:
            // Code bypasses inlineMarkdown, so its runs get no format marks and its outer spaces
            // are not trimmed here.
            lines.append(u"> "_s + block.plainText());
            break;
        }
        previousKind = block.kind;
    }
    return lines.join(u'\n');
}

} // namespace pelko

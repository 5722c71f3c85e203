/*
 * Parsing is a single pass in which each line is trimmed, measured for indentation and tried
 * against the block rules in a fixed order; the first match wins, so moving a rule changes what a
 * line means. Paragraph, quote and table lines wait in a shared state until a line of another kind
 * or a blank one turns them into a block, while the widths of the open lists decide how deep an
 * item nests. Inline markup stays in the block text and is cut into styled runs by a separate scan
 * that keeps unmatched markers as text.
 */
#include "export/export_markdown_parser.h"

using namespace Qt::StringLiterals;

namespace pelko {

namespace export_markdown_parser_detail {

constexpr QChar kLineSeparator(0x2028);

// One pass over the lines: the blocks so far and what is still pending.
struct Run {
    QList<ExportBlock> blocks;
    QStringList paragraphLines;
    QStringList quoteLines;
    QList<QStringList> tableRows;
    QList<int> listStack;
    bool titleSeen = false;
    // Set by an item and cleared only by leaveLists(), so it survives blank lines.
    bool afterItem = false;

    void flushParagraph()
    {
        if (paragraphLines.isEmpty())
            return;
        blocks.append(ExportBlock::paragraph(paragraphLines.join(kLineSeparator)));
        paragraphLines.clear();
    }
    void flushQuote()
    {
        if (quoteLines.isEmpty())
            return;
        blocks.append(ExportBlock::quote(quoteLines.join(kLineSeparator)));
        quoteLines.clear();
    }
    void flushTable()
    {
        if (tableRows.isEmpty())
            return;
        blocks.append(ExportBlock::table(tableRows));
        tableRows.clear();
    }
    // A line that is neither part of a list nor of its continuation closes every open list.
    void leaveLists()
    {
        listStack.clear();
        afterItem = false;
    }
    // Sees finished blocks only, not pending lines, which is why both callers also check that no
    // paragraph is pending.
    bool lastIs(ExportBlock::Kind kind) const { return !blocks.isEmpty() && blocks.last().kind == kind; }
};

// Cells between the outer pipes; "\|" is a pipe inside a cell.
QStringList tableCells(QStringView line)
{
    QStringList pieces;
    qsizetype start = 0;
    for (qsizetype i = 0; i < line.size(); ++i) {
        if (line[i] == u'|' && (i == 0 || line[i - 1] != u'\\')) {
            pieces.append(line.mid(start, i - start).toString());
            start = i + 1;
        }
    }
    pieces.append(line.mid(start).toString());
    QStringList cells;
    // The first and last pieces lie outside the outer pipes: "| a | b |" splits into "", " a ", "
    // b " and "", leaving a and b. Unescaping comes after the split, so an escaped pipe cannot
    // divide a cell.
    for (qsizetype i = 1; i + 1 < pieces.size(); ++i)
        cells.append(ExportMarkdownParser::trimmed(pieces[i]).replace(u"\\|"_s, u"|"_s));
    return cells;
}

bool isSeparatorRow(const QStringList &cells)
{
    if (cells.isEmpty())
        return false;
    for (const QString &cell : cells) {
        // Cells arrive trimmed, so a row with a blank cell counts as data and is kept.
        if (cell.isEmpty())
            return false;
        for (const QChar c : cell) {
            if (c != u'-' && c != u':' && c != u' ')
                return false;
        }
    }
    return true;
}

bool isAsciiDigit(QChar c) { return c >= u'0' && c <= u'9'; }

} // namespace export_markdown_parser_detail

bool ExportMarkdownParser::isWhiteSpace(QChar c)
{
    return c == u'\t' || c.category() == QChar::Separator_Space;
}

QString ExportMarkdownParser::trimmed(QStringView text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && isWhiteSpace(text[begin]))
        ++begin;
    while (end > begin && isWhiteSpace(text[end - 1]))
        --end;
    return text.mid(begin, end - begin).toString();
}

// Counting stops at other kinds of space, such as U+00A0, although trimmed() strips them.
int ExportMarkdownParser::indentWidth(QStringView line)
{
    int width = 0;
    for (const QChar c : line) {
        if (c == u' ')
            width += 1;
        else if (c == QChar(0x3000))
            width += 2;
        else if (c == u'\t')
            width += 4;
        else
            break;
    }
    return width;
}

// Nesting takes at least two columns more than the innermost open list; going back closes lists
// until the width is at most one short of the one left. With 0, 2 and 4 open, width 1 closes the 4
// and gives level 1.
int ExportMarkdownParser::listLevel(int width, QList<int> &stack)
{
    if (stack.isEmpty()) {
        stack.append(width);
        return 0;
    }
    if (width >= stack.last() + 2) {
        // A fifth depth is not pushed, so the level stays at 3 and the stack still holds the
        // widths to return to.
        if (stack.size() >= 4)
            return 3;
        stack.append(width);
        return int(stack.size()) - 1;
    }
    if (stack.size() == 1)
        return 0;
    while (true) {
        if (width >= stack.last() - 1)
            return int(stack.size()) - 1;
        stack.removeLast();
        if (stack.size() == 1)
            return 0;
    }
}

std::optional<ExportMarkdownParser::ListItem> ExportMarkdownParser::listItem(QStringView line)
{
    using namespace export_markdown_parser_detail;
    // The line must be trimmed already: a bare "- " arrives as "-" and is text, not an empty item.
    if (line.size() >= 2 && u"-*+•"_s.contains(line[0]) && line[1] == u' ') {
        const QString rest = trimmed(line.mid(2));
        if (rest == u"[ ]"_s || rest.startsWith(u"[ ] "_s))
            return ListItem{ExportListKind::task(false), u"☐"_s, trimmed(QStringView(rest).mid(3))};
        // Four characters tell "[x]" alone or before a space from "[x]y", which stays a bullet;
        // lowering the case admits "[X]".
        const QString lower = rest.left(4).toLower();
        if (lower == u"[x]"_s || lower == u"[x] "_s)
            return ListItem{ExportListKind::task(true), u"☑"_s, trimmed(QStringView(rest).mid(3))};
        return ListItem{ExportListKind::bullet(), u"•"_s, rest};
    }
    qsizetype digits = 0;
    while (digits < line.size() && isAsciiDigit(line[digits]))
        ++digits;
    // At most three digits, so a line starting with a year, "2024. ", stays text. The size check
    // makes the two reads below valid.
    if (digits < 1 || digits > 3 || line.size() < digits + 2)
        return std::nullopt;
    if ((line[digits] != u'.' && line[digits] != u')') || line[digits + 1] != u' ')
        return std::nullopt;
    return ListItem{ExportListKind::number(), line.left(digits).toString(), trimmed(line.mid(digits + 2))};
}

std::optional<ExportMarkdownParser::Heading> ExportMarkdownParser::heading(QStringView line)
{
    qsizetype hashes = 0;
    while (hashes < line.size() && line[hashes] == u'#')
        ++hashes;
    if (hashes < 1 || hashes > 6 || hashes >= line.size() || line[hashes] != u' ')
        return std::nullopt;
    const QString text = trimmed(line.mid(hashes + 1));
    if (text.isEmpty())
        return std::nullopt;
    return Heading{int(hashes), text};
}

QList<ExportBlock> ExportMarkdownParser::parse(const QString &text)
{
    using namespace export_markdown_parser_detail;
    QString normalized = text;
    // CRLF goes first; otherwise each one would become two line feeds, and the blank line between
    // would end the paragraph.
    normalized.replace(u"\r\n"_s, u"\n"_s).replace(u'\r', u'\n');

    Run run;
    // The lines are views into the normalized text, which must stay unchanged during the loop.
    for (const QStringView line : QStringView(normalized).split(u'\n')) {
        const int width = indentWidth(line);
        const QString t = trimmed(line);

        // Open lists stay open across a blank line, so later items keep their nesting and an
        // indented line still joins the last item.
        if (t.isEmpty()) {
            run.flushParagraph();
            run.flushQuote();
            run.flushTable();
            continue;
        }
        if (t.startsWith(u'|')) {
            run.flushParagraph();
            run.flushQuote();
            run.leaveLists();
            const QStringList cells = tableCells(t);
            if (!isSeparatorRow(cells))
                run.tableRows.append(cells);
            continue;
        }
        run.flushTable();

        if (const std::optional<ListItem> item = listItem(t)) {
            run.flushParagraph();
            run.flushQuote();
            const int level = listLevel(width, run.listStack);
            run.blocks.append(ExportBlock::item(item->kind, level, item->marker, item->text));
            run.afterItem = true;
            continue;
        }
        // Tested before headings, rules and quotes, so an indented "# x" under an item becomes a
        // further line of that item.
        if (width >= 2 && run.afterItem && run.paragraphLines.isEmpty() && run.lastIs(ExportBlock::Kind::item)) {
            run.blocks.last().text += kLineSeparator + t;
            continue;
        }
        if (const std::optional<Heading> found = heading(t)) {
            run.flushParagraph();
            run.flushQuote();
            run.leaveLists();
            if (found->level == 1 && !run.titleSeen) {
                run.blocks.append(ExportBlock::title(found->text));
                run.titleSeen = true;
            } else {
                // A later level 1 becomes 2, and levels 4 to 6 become 4.
                run.blocks.append(ExportBlock::heading(found->level <= 2 ? 2 : found->level == 3 ? 3 : 4, found->text));
            }
            continue;
        }
        if (run.lastIs(ExportBlock::Kind::title) && run.paragraphLines.isEmpty() && t.size() >= 3
            && t.startsWith(u'*') && t.endsWith(u'*') && !t.startsWith(u"**"_s) && !t.startsWith(u"* "_s)) {
            run.blocks.append(ExportBlock::meta(t.mid(1, t.size() - 2)));
            continue;
        }
        if (t == u"---"_s || t == u"***"_s || t == u"___"_s) {
            run.flushParagraph();
            run.flushQuote();
            run.leaveLists();
            run.blocks.append(ExportBlock::rule());
            continue;
        }
        if (t.startsWith(u'>')) {
            run.flushParagraph();
            run.leaveLists();
            run.quoteLines.append(trimmed(QStringView(t).mid(1)));
            continue;
        }
        // A plain line ends a quote instead of continuing it.
        run.flushQuote();
        run.leaveLists();
        run.paragraphLines.append(t);
    }
    // At most one of the three holds lines here, because starting one flushes the others.
    run.flushParagraph();
    run.flushQuote();
    run.flushTable();
    return run.blocks;
}

QList<ExportMarkdownParser::InlineRun> ExportMarkdownParser::inlineRuns(const QString &text)
{
    QList<InlineRun> runs;
    QString buffer;
    bool bold = false;
    bool italic = false;
    // Must run before a style flag changes, since the run takes the flags in force. Skipping an
    // empty buffer keeps runs from being empty.
    const auto flush = [&] {
        if (buffer.isEmpty())
            return;
        runs.append(InlineRun{buffer, bold, italic, false});
        buffer.clear();
    };
    const qsizetype size = text.size();
    qsizetype i = 0;
    while (i < size) {
        const QChar c = text[i];
        if (c == u'`') {
            const qsizetype j = text.indexOf(u'`', i + 1);
            // An unclosed or empty code span leaves its backtick as text. Asterisks inside a span
            // are not read as markup, and bold or italic resumes after it.
            if (j > i + 1) {
                flush();
                runs.append(InlineRun{text.mid(i + 1, j - i - 1), false, false, true});
                i = j + 1;
                continue;
            }
        } else if (c == u'*' && i + 1 < size && text[i + 1] == u'*') {
            // Without a later "**" to close it, the first asterisk is kept as text and the second
            // is then judged as a single one.
            if (bold || text.indexOf(u"**"_s, i + 2) >= 0) {
                flush();
                bold = !bold;
                i += 2;
                continue;
            }
        } else if (c == u'*') {
            if (italic) {
                flush();
                italic = false;
                ++i;
                continue;
            }
            // "2 * 3 * 4" keeps its asterisks because a space follows each, while "2*3*4" sets the
            // 3 in italics.
            const bool literal = i + 1 == size || text[i + 1] == u' ' || text.indexOf(u'*', i + 1) < 0;
            if (!literal) {
                flush();
                italic = true;
                ++i;
                continue;
            }
        }
        buffer += c;
        ++i;
    }
    flush();
    return runs;
}

} // namespace pelko

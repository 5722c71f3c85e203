/*
 * Checks the Markdown parser of the export at three depths: whole texts against lists of blocks,
 * indent widths against list levels, and a block's text against styled runs. Each test function is
 * paired with a _data function that fills a table, and Qt Test runs the function once per row.
 * Columns are fetched by name, so names and types must agree between the two. The parser is called
 * through static functions, and rows share no state.
 */
#include "export/export_markdown_parser.h"
#include "support/test_registry.h"

#include <QTest>

using namespace pelko;
using namespace Qt::StringLiterals;

using Blocks = QList<ExportBlock>;
using Runs = QList<ExportMarkdownParser::InlineRun>;

class ExportMarkdownParserTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void parse_data()
    {
        QTest::addColumn<QString>("markdown");
        QTest::addColumn<Blocks>("blocks");

        // Lines of one block are joined by U+2028, not by a newline, so the expected texts are
        // built with it.
        const QString ls(QChar(0x2028));
        // The parser gives a bullet the same marker at every level; only the level tells nested
        // items apart.
        const auto bullet = [](int level, const QString &text) {
            return ExportBlock::item(ExportListKind::bullet(), level, u"•"_s, text);
        };
        QTest::newRow("title, meta, paragraph")
            << u"# T\n\n*meta*\ntext"_s
            << Blocks{ExportBlock::title(u"T"_s), ExportBlock::meta(u"meta"_s), ExportBlock::paragraph(u"text"_s)};
        // Only the first line wholly in single stars after the title is meta. The next one is a
        // paragraph and keeps its stars, because block text still holds its inline marks.
        QTest::newRow("second meta-like line is a paragraph")
            << u"# T\n*a*\n*b*"_s
            << Blocks{ExportBlock::title(u"T"_s), ExportBlock::meta(u"a"_s), ExportBlock::paragraph(u"*b*"_s)};
        // The first single-hash line is the title and a later one drops to level 2. Deeper
        // headings stop at 4, so five and six hashes both give 4.
        QTest::newRow("heading levels")
            << u"# T\n# Again\n### x\n##### x\n###### y"_s
            << Blocks{ExportBlock::title(u"T"_s), ExportBlock::heading(2, u"Again"_s), ExportBlock::heading(3, u"x"_s),
                      ExportBlock::heading(4, u"x"_s), ExportBlock::heading(4, u"y"_s)};
        // A heading needs a space after one to six hashes. With no blank line between them, the
        // three rejected lines form one paragraph.
        QTest::newRow("no headings") << u"#x\n####### seven\n#"_s
                                     << Blocks{ExportBlock::paragraph(u"#x"_s + ls + u"####### seven"_s + ls + u"#"_s)};
        // CR LF is one line end, so a and b share a paragraph; two CRs in a row make a blank line,
        // which splits off c.
        QTest::newRow("paragraphs split by a blank line, CR LF and CR")
            << u"a\r\nb\r\rc"_s << Blocks{ExportBlock::paragraph(u"a"_s + ls + u"b"_s), ExportBlock::paragraph(u"c"_s)};
        // The indented line still belongs to the item. Its indent is dropped, and the blank line
        // leaves no second separator.
        QTest::newRow("continuation after a blank line")
            << u"- item\n\n    more"_s << Blocks{bullet(0, u"item"_s + ls + u"more"_s)};
        QTest::newRow("unindented line ends the item")
            << u"- item\nmore"_s << Blocks{bullet(0, u"item"_s), ExportBlock::paragraph(u"more"_s)};
        // The item at eight spaces would be level 4 but is held at 3; the one back at two spaces
        // finds level 1 again.
        QTest::newRow("levels by spaces")
            << u"- a\n  - b\n    - c\n      - d\n        - e\n  - back"_s
            << Blocks{bullet(0, u"a"_s), bullet(1, u"b"_s), bullet(2, u"c"_s), bullet(3, u"d"_s), bullet(3, u"e"_s),
                      bullet(1, u"back"_s)};
        // A tab opens one level, not two, although it is four wide: levels count the open indents,
        // not the columns.
        QTest::newRow("tab is four, ideographic space two")
            << u"- a\n\t- b\n- c\n\u3000- d"_s
            << Blocks{bullet(0, u"a"_s), bullet(1, u"b"_s), bullet(0, u"c"_s), bullet(1, u"d"_s)};
        // The marker keeps the digits alone, without the bracket or dot. Four digits are no
        // marker, so such a line stays text.
        QTest::newRow("numbered and its limits")
            << u"1) x\n12. y\n1234. z"_s
            << Blocks{ExportBlock::item(ExportListKind::number(), 0, u"1"_s, u"x"_s),
                      ExportBlock::item(ExportListKind::number(), 0, u"12"_s, u"y"_s),
                      ExportBlock::paragraph(u"1234. z"_s)};
        // A task may start with any of the three bullet signs, may use either case of x and may
        // have no text, but it needs the space before the box.
        QTest::newRow("tasks")
            << u"- [ ]\n* [x] done\n+ [X]\n-[x]"_s
            << Blocks{ExportBlock::item(ExportListKind::task(false), 0, u"☐"_s, {}),
                      ExportBlock::item(ExportListKind::task(true), 0, u"☑"_s, u"done"_s),
                      ExportBlock::item(ExportListKind::task(true), 0, u"☑"_s, {}),
                      ExportBlock::paragraph(u"-[x]"_s)};
        // A rule is three signs without gaps. Four dashes are text, and spaced dashes read as a
        // bullet whose text is the rest.
        QTest::newRow("rules") << u"---\n\n----\n\n- - -\n\n***"_s
                               << Blocks{ExportBlock::rule(), ExportBlock::paragraph(u"----"_s),
                                         bullet(0, u"- -"_s), ExportBlock::rule()};
        // A bare quote sign adds an empty line, hence two separators in a row. The space after the
        // sign is optional, and a line without the sign ends the quote.
        QTest::newRow("quote lines") << u"> one\n>\n>two\nafter"_s
                                     << Blocks{ExportBlock::quote(u"one"_s + ls + ls + u"two"_s),
                                               ExportBlock::paragraph(u"after"_s)};
        // An escaped bar stays in its cell, and a dashes row is dropped wherever it stands. A cell
        // counts only when a bar closes it, so the last text row gives d alone, and a lone bar
        // gives a row without cells.
        QTest::newRow("table")
            << u"| A | B |\n| --- | :-: |\n| a \\| b | c |\n| --- | --- |\n| d | e\n|"_s
            << Blocks{ExportBlock::table({{u"A"_s, u"B"_s}, {u"a | b"_s, u"c"_s}, {u"d"_s}, {}})};
        QTest::newRow("table ends at other text")
            << u"| a |\ntext"_s << Blocks{ExportBlock::table({{u"a"_s}}), ExportBlock::paragraph(u"text"_s)};
        // The zero-width space keeps the line from being read as a heading or item, and it stays
        // in the text.
        QTest::newRow("zero-width space shields")
            << u"\u200B# not a heading\n\n\u200B- not an item"_s
            << Blocks{ExportBlock::paragraph(u"\u200B# not a heading"_s),
                      ExportBlock::paragraph(u"\u200B- not an item"_s)};
        QTest::newRow("other space separators are trimmed")
            << u"\u00A0text\u2003"_s << Blocks{ExportBlock::paragraph(u"text"_s)};
        QTest::newRow("empty") << QString() << Blocks{};
        QTest::newRow("blank lines") << u"  \n\t\n\u3000"_s << Blocks{};
    }
    void parse()
    {
        QFETCH(QString, markdown);
        QFETCH(Blocks, blocks);
        const Blocks parsed = ExportMarkdownParser::parse(markdown);
        // The blocks are logged first because a failed QCOMPARE leaves the function at once.
        if (parsed != blocks) {
            for (const ExportBlock &block : parsed)
                qWarning() << int(block.kind) << block.level << block.marker << block.text << block.rows;
        }
        QCOMPARE(parsed, blocks);
    }

    void listLevel_data()
    {
        QTest::addColumn<QList<int>>("widths");
        QTest::addColumn<QList<int>>("levels");
        // Width 3 is one column short of the open 4 and still counts as level 1; in the same way 1
        // falls back to level 0.
        QTest::newRow("within one column returns") << QList<int>{0, 4, 3, 8, 1} << QList<int>{0, 1, 1, 2, 0};
        // The first width is level 0 whatever it is, and a shallower one cannot go below that.
        QTest::newRow("shallower than the first") << QList<int>{4, 0, 6} << QList<int>{0, 0, 1};
        // Widths 8 and 10 stay at level 3, and the later 4 still finds level 2, so the capped
        // widths do not push out the outer ones.
        QTest::newRow("capped at four open widths") << QList<int>{0, 2, 4, 6, 8, 10, 4} << QList<int>{0, 1, 2, 3, 3, 3, 2};
    }
    void listLevel()
    {
        QFETCH(QList<int>, widths);
        QFETCH(QList<int>, levels);
        // The parser keeps the open widths in this list between calls, so one list must serve a
        // whole row, in order, and each row starts with an empty one.
        QList<int> stack;
        QList<int> measured;
        for (const int width : widths)
            measured.append(ExportMarkdownParser::listLevel(width, stack));
        QCOMPARE(measured, levels);
    }

    void inlineRuns_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<Runs>("runs");
        using Run = ExportMarkdownParser::InlineRun;
        // The flags after the text are bold, italic and code. A star inside backquotes is plain
        // text.
        QTest::newRow("all three") << u"a **b** *c* `d*e`"_s
                                   << Runs{Run{u"a "_s}, Run{u"b"_s, true}, Run{u" "_s}, Run{u"c"_s, false, true},
                                           Run{u" "_s}, Run{u"d*e"_s, false, false, true}};
        QTest::newRow("lone bold marker") << u"**open"_s << Runs{Run{u"**open"_s}};
        // A star followed by a space opens nothing, so the last star has no partner and stays as
        // text.
        QTest::newRow("star before a space") << u"2 * 3 = 6*"_s << Runs{Run{u"2 * 3 = 6*"_s}};
        QTest::newRow("two backquotes") << u"a `` b"_s << Runs{Run{u"a `` b"_s}};
        QTest::newRow("lone backquote") << u"it`s"_s << Runs{Run{u"it`s"_s}};
        // Inner italics add to the bold around them, so the middle run carries both flags.
        QTest::newRow("bold italic nest") << u"**b *i* b**"_s
                                          << Runs{Run{u"b "_s, true}, Run{u"i"_s, true, true}, Run{u" b"_s, true}};
        // The double star has no partner, so its first star is text and its second closes the
        // italics, leaving y plain.
        QTest::newRow("unpaired bold inside italics") << u"*x **y"_s
                                                      << Runs{Run{u"x *"_s, false, true}, Run{u"y"_s}};
        QTest::newRow("empty") << QString() << Runs{};
    }
    void inlineRuns()
    {
        QFETCH(QString, text);
        QFETCH(Runs, runs);
        const Runs measured = ExportMarkdownParser::inlineRuns(text);
        if (measured != runs) {
            for (const auto &run : measured)
                qWarning() << run.text << run.bold << run.italic << run.code;
        }
        QCOMPARE(measured, runs);
    }
};

PELKO_TEST(ExportMarkdownParserTest)
#include "tst_export_markdown_parser.moc"

/*
 * Checks how a summary document is written as Markdown, for whole documents and for the runs of a
 * single block. The helper markdownOf wraps blocks in a document and calls markdown(), while the
 * inline rows call inlineMarkdown directly. Each row gives the exact text, so blank lines,
 * indentation and trimmed spaces all count. Some things do not reach the output, among them links,
 * sizes and, outside code blocks, runs with a segment.
 */
#include "model/document/summary_document.h"
#include "support/test_registry.h"

#include <QTest>
#include <limits>

using namespace pelko;
using namespace Qt::StringLiterals;

namespace tst_document_markdown_detail {

using Kind = DocBlock::Kind;

// A null text gives a block without any run, whereas an empty but non-null string would add one
// empty run. Rows pass QString() when they mean no runs.
DocBlock block(Kind kind, const QString &text, qint64 level = 0, bool checked = false)
{
    DocBlock result;
    result.kind = kind;
    result.level = level;
    result.checked = checked;
    if (!text.isNull())
        result.runs.push_back(DocRun{.text = text});
    return result;
}

QString markdownOf(std::vector<DocBlock> blocks)
{
    return SummaryDocument{.blocks = std::move(blocks)}.markdown();
}

} // namespace

class DocumentMarkdownTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void lines_data()
    {
        QTest::addColumn<std::vector<DocBlock>>("blocks");
        QTest::addColumn<QString>("markdown");
        QTest::newRow("empty document") << std::vector<DocBlock>{} << QString();
        // h1 is written with two hash signs, not one, the same as h2 in the next row.
        QTest::newRow("heading then body")
            << std::vector<DocBlock>{tst_document_markdown_detail::block(tst_document_markdown_detail::Kind::h1, u"Title"_s), tst_document_markdown_detail::block(tst_document_markdown_detail::Kind::text, u"Body"_s)} << u"## Title\n\nBody"_s;
        // The depth stops at four signs, so h4 and h6 look alike. Header and footer blocks become
        // plain paragraphs.
        QTest::newRow("heading levels")
            << std::vector<DocBlock>{tst_document_markdown_detail::block(tst_document_markdown_detail::Kind::h2, u"a"_s), tst_document_markdown_detail::block(tst_document_markdown_detail::Kind::h3, u"b"_s), tst_document_markdown_detail::block(tst_document_markdown_detail::Kind::h4, u"c"_s),
                                     tst_document_markdown_detail::block(tst_document_markdown_detail::Kind::h6, u"d"_s), tst_document_markdown_detail::block(tst_document_markdown_detail::Kind::header, u"e"_s), tst_document_markdown_detail::block(tst_document_markdown_detail::Kind::footer, u"f"_s)}
            << u"## a\n\n### b\n\n#### c\n\n#### d\n\ne\n\nf"_s;
        // Neighbouring list blocks are joined by one line break, even when a bullet meets a
        // number. The step from a list to text gets a blank line.
        QTest::newRow("lists stay together")
            << std::vector<DocBlock>{tst_document_markdown_detail::block(tst_document_markdown_detail::Kind::bullet, u"a"_s), tst_document_markdown_detail::block(tst_document_markdown_detail::Kind::bullet, u"b"_s),
                                     tst_document_markdown_detail::block(tst_document_markdown_detail::Kind::numbered, u"c"_s), tst_document_markdown_detail::block(tst_document_markdown_detail::Kind::numbered, u"d"_s),
                                     tst_document_markdown_detail::block(tst_document_markdown_detail::Kind::text, u"e"_s)}
            << u"- a\n- b\n1. c\n2. d\n\ne"_s;
        // The bullet resets the counter although no blank line parts the items, so "c" is 1 again.
        QTest::newRow("numbering restarts after another kind")
            << std::vector<DocBlock>{tst_document_markdown_detail::block(tst_document_markdown_detail::Kind::numbered, u"a"_s), tst_document_markdown_detail::block(tst_document_markdown_detail::Kind::bullet, u"b"_s),
                                     tst_document_markdown_detail::block(tst_document_markdown_detail::Kind::numbered, u"c"_s)}
            << u"1. a\n- b\n1. c"_s;
        // There is one counter for all levels: the indented item goes on with 2. Each level adds
        // two spaces.
        QTest::newRow("numbering runs across levels")
            << std::vector<DocBlock>{tst_document_markdown_detail::block(tst_document_markdown_detail::Kind::numbered, u"a"_s), tst_document_markdown_detail::block(tst_document_markdown_detail::Kind::numbered, u"b"_s, 1)}
            << u"1. a\n  2. b"_s;
        // Level 2 gives four spaces before the dash; the tick shows as [x] or [ ].
        QTest::newRow("to-dos")
            << std::vector<DocBlock>{tst_document_markdown_detail::block(tst_document_markdown_detail::Kind::todo, u"a"_s, 0, true), tst_document_markdown_detail::block(tst_document_markdown_detail::Kind::todo, u"b"_s, 2)}
            << u"- [x] a\n    - [ ] b"_s;
        // A level below zero is treated as zero.
        QTest::newRow("negative level") << std::vector<DocBlock>{tst_document_markdown_detail::block(tst_document_markdown_detail::Kind::bullet, u"a"_s, -3)} << u"- a"_s;
        QTest::newRow("quote ignores level")
            << std::vector<DocBlock>{tst_document_markdown_detail::block(tst_document_markdown_detail::Kind::quote, u"q"_s, 3)} << u"> q"_s;
        // The block without text still takes its place between two separators: "a", two line
        // breaks, nothing, two line breaks, "b".
        QTest::newRow("empty paragraph")
            << std::vector<DocBlock>{tst_document_markdown_detail::block(tst_document_markdown_detail::Kind::text, u"a"_s), tst_document_markdown_detail::block(tst_document_markdown_detail::Kind::text, QString()), tst_document_markdown_detail::block(tst_document_markdown_detail::Kind::text, u"b"_s)}
            << u"a\n\n\n\nb"_s;
        // Characters that mean something in Markdown pass through unchanged.
        QTest::newRow("no escaping") << std::vector<DocBlock>{tst_document_markdown_detail::block(tst_document_markdown_detail::Kind::text, u"# *a* [b]"_s)} << u"# *a* [b]"_s;
    }
    void lines()
    {
        QFETCH(std::vector<DocBlock>, blocks);
        QFETCH(QString, markdown);
        QCOMPARE(tst_document_markdown_detail::markdownOf(blocks), markdown);
    }

    void inlineMarks_data()
    {
        QTest::addColumn<std::vector<DocRun>>("runs");
        QTest::addColumn<QString>("inlineText");
        QTest::newRow("bold italic") << std::vector<DocRun>{{.text = u"x"_s, .bold = true, .italic = true}}
                                     << u"***x***"_s;
        // Fixes the nesting of marks: code lies inside bold and, in the next row, strike lies
        // inside italic.
        QTest::newRow("code inside bold") << std::vector<DocRun>{{.text = u"x"_s, .bold = true, .code = true}}
                                          << u"**`x`**"_s;
        QTest::newRow("strike inside italic")
            << std::vector<DocRun>{{.text = u"x"_s, .italic = true, .strike = true}} << u"*~~x~~*"_s;
        // Spaces at the edge of a marked run are not moved out of the marks.
        QTest::newRow("spaces stay inside marks")
            << std::vector<DocRun>{{.text = u"a"_s}, {.text = u" b "_s, .bold = true}, {.text = u"c"_s}}
            << u"a** b **c"_s;
        // Trimming works on the joined line, not on each run. The space after "a" survives because
        // it ends up in the middle, while the leading space and the final tab go.
        QTest::newRow("only the line ends are trimmed")
            << std::vector<DocRun>{{.text = u" a "_s}, {.text = u"b\t"_s}} << u"a b"_s;
        // A run of blanks gets no marks, as they would show up as bare asterisks; the blanks are
        // then trimmed as a line end.
        QTest::newRow("blank bold run has no marks")
            << std::vector<DocRun>{{.text = u"  "_s, .bold = true}} << QString();
        // The same blanks between two words are kept, again without marks.
        QTest::newRow("blank run between words")
            << std::vector<DocRun>{{.text = u"a"_s}, {.text = u"  "_s, .bold = true}, {.text = u"b"_s}} << u"a  b"_s;
        // The run with a segment is left out first. Its two-space separator then stands at the end
        // and is trimmed away, so no trailing blanks remain.
        QTest::newRow("time reference skipped")
            << std::vector<DocRun>{{.text = u"要点"_s}, {.text = u"  "_s}, {.text = u"01:02:05"_s, .segment = 5}}
            << u"要点"_s;
        QTest::newRow("link and size ignored")
            << std::vector<DocRun>{{.text = u"x"_s, .link = u"https://a"_s, .size = 20, .unbold = true}} << u"x"_s;
        // Trimming removes spaces and tabs but leaves line breaks at both ends.
        QTest::newRow("line breaks kept")
            << std::vector<DocRun>{{.text = u"\na\n"_s}} << u"\na\n"_s;
    }
    void inlineMarks()
    {
        QFETCH(std::vector<DocRun>, runs);
        QFETCH(QString, inlineText);
        QCOMPARE(SummaryDocument::inlineMarkdown(runs), inlineText);
    }

    // Sends the runs of the time reference row through a whole document, to show that a bullet
    // uses the same inline rules.
    void bulletFromSummaryItem()
    {
        DocBlock item = tst_document_markdown_detail::block(tst_document_markdown_detail::Kind::bullet, QString());
        item.runs = {{.text = u"要点"_s}, {.text = u"  "_s}, {.text = u"01:02:05"_s, .segment = 5}};
        QCOMPARE(tst_document_markdown_detail::markdownOf({item}), u"- 要点"_s);
    }

    // The largest qint64 doubled would overflow, and any such level would ask for an enormous
    // string. Indentation stops at 100 levels, which is 200 spaces.
    void absurdLevelIsCapped()
    {
        const QString text = tst_document_markdown_detail::markdownOf({tst_document_markdown_detail::block(tst_document_markdown_detail::Kind::bullet, u"x"_s, std::numeric_limits<qint64>::max())});
        QCOMPARE(text, u"  "_s.repeated(100) + u"- x"_s);
    }

    // A code block joins its runs as they are: no bold marks, no trimming, and the run with a
    // segment stays. The level of 2 adds no indentation. The prefix "> " followed by " *x* "
    // explains the two spaces after the sign.
    void codeBlockIsRawText()
    {
        DocBlock code = tst_document_markdown_detail::block(tst_document_markdown_detail::Kind::code, QString(), 2);
        code.runs = {{.text = u" *x* "_s, .bold = true}, {.text = u"00:00:01"_s, .segment = 0}};
        QCOMPARE(tst_document_markdown_detail::markdownOf({code}), u">  *x* 00:00:01"_s);
    }
};

PELKO_TEST(DocumentMarkdownTest)
#include "tst_document_markdown.moc"

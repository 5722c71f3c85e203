// The inline Markdown of chat replies and inbox bodies.
#include "core/inline_markdown.h"
#include "fuzz/fuzz_driver.h"

using namespace Qt::StringLiterals;

// Parses each input as inline Markdown and reduces the result to its number of runs and
// characters, a short text that can be held against a known answer. Seeds and tokens offer
// ordinary markup in whole and in pieces, while the generated cases are built in code at sizes
// where nesting or unclosed marks would expose a slow or deeply recursive parse.
PELKO_FUZZ_READER(inline_markdown)
{
    pelko::fuzz::FuzzReader reader;
    reader.seeds = {
        "Some *emphasis*, **strong**, ~~gone~~ and `code`; a [link](https://example.org \"title\") and "
        "<https://example.org/a?b=c>, <mail@example.org>, \\*escaped\\* &amp; &#x1F600; &copy;\n![alt *text*](i.png)",
        "***nested **strong** in em*** _under_score_ __bold__ [a [b] c](<u r l>) `` ` `` <b>tag</b>",
    };
    reader.tokens = {"*", "**", "_", "__", "~~", "`", "``", "[", "](", ")", "<", ">", "<https://", "@", "\\", "&#",
                     "&amp;", "![", "\""};
    reader.read = [](const QByteArray &input) {
        const pelko::StyledText text = pelko::parseInlineMarkdown(QString::fromUtf8(input));
        qsizetype characters = 0;
        for (const pelko::TextRun &run : text.runs())
            characters += run.text.size();
        return u"%1 runs, %2 characters"_s.arg(text.runs().size()).arg(characters);
    };
    reader.inputs = 1500;
    // Scanning afresh from every '<' to the single '>' would take some 225 billion steps on the
    // first case.
    reader.generatedCases = {
        {u"300000 open angles and one close"_s, []() -> QByteArray { return QByteArray("a <b ").repeated(300000) + "> end"; }},
        {u"200000 autolink starts and one close"_s,
         []() -> QByteArray { return QByteArray("<http://x").repeated(200000) + ">"; }},
        {u"100000 spans in each other"_s,
         []() -> QByteArray { return QByteArray(200000, '*') + "x" + QByteArray(200000, '*'); }},
        {u"100000 links in emphasis in each other"_s,
         []() -> QByteArray { return QByteArray("*[").repeated(100000) + "x" + QByteArray("](u)*").repeated(100000); }},
    };
    // The totals show what was taken as markup. The 200000 starts of 9 characters and one '>' make
    // 1800001; only the last start closes and loses its two brackets, leaving 1799999. Links do
    // not nest, so the last case's 700001 characters lose 200000 stars and the innermost link's 5:
    // 499996.
    reader.expected = {
        {u"nested-200000-stars.txt.gz"_s, u"18 runs, 8147 characters"_s},
        {u"repro-20000-open-angles.txt.gz"_s, u"1 runs, 180005 characters"_s},
        {u"300000 open angles and one close"_s, u"1 runs, 1500005 characters"_s},
        {u"200000 autolink starts and one close"_s, u"2 runs, 1799999 characters"_s},
        {u"100000 spans in each other"_s, u"1 runs, 1 characters"_s},
        {u"100000 links in emphasis in each other"_s, u"199999 runs, 499996 characters"_s},
    };
    return reader;
}

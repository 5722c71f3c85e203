/*
 * Converts document blocks to one attributed string and back, and checks both directions.
 * DocMarkup::attributedString writes each block as text whose characters carry a signature string
 * from BlockInfo, with run formats as attributes of their own, and blocks() reads that back.
 * Round-trip tests compare blocks with their ids cleared, while others build the text or
 * attributes by hand to pin how each value is read. The last tests map between positions in the
 * whole text and pairs of block and offset, counted in UTF-16 units.
 */
#include "model/document/doc_markup.h"
#include "support/test_registry.h"

#include <QTest>
#include <QUrl>

using namespace pelko;
using namespace Qt::StringLiterals;

namespace tst_document_markup_detail {

using Kind = DocBlock::Kind;

const DocMarkup &markup()
{
    return DocMarkup::shared();
}

// Passing {{}} gives a block with one empty run, the shape the reader produces for a block without
// text, while {} gives no runs at all.
DocBlock blockOf(Kind kind, std::vector<DocRun> runs)
{
    DocBlock result;
    result.kind = kind;
    result.runs = std::move(runs);
    return result;
}

// Blocks without their ids, which every reading makes new.
std::vector<DocBlock> withoutIds(std::vector<DocBlock> blocks)
{
    // DocBlock equality includes the id, so both sides of a comparison must pass through here to
    // be judged by content alone.
    for (DocBlock &b : blocks)
        b.id = QUuid();
    return blocks;
}

// No typing format is passed, so a final empty block has to be recovered from the text itself.
std::vector<DocBlock> roundTrip(const std::vector<DocBlock> &blocks)
{
    return withoutIds(markup().blocks(markup().attributedString(blocks)).blocks);
}

QVariantMap blockAttribute(const QString &signature)
{
    return {{markup().block, signature}};
}

} // namespace

// Qt Test runs each private slot as a test, except the _data slots, which fill the table for the
// slot they are named after. QFETCH finds a column by name and type, so both places must change
// together.
class DocumentMarkupTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void signatures_data()
    {
        QTest::addColumn<BlockInfo>("info");
        QTest::addColumn<QString>("signature");
        QTest::newRow("plain") << BlockInfo() << u"text|0|0|-|-|0"_s;
        QTest::newRow("ticked to-do") << BlockInfo{tst_document_markup_detail::Kind::todo, true, 2, 5, std::nullopt, 12} << u"todo|1|2|5|-|12"_s;
        QTest::newRow("styled quote") << BlockInfo{tst_document_markup_detail::Kind::quote, false, 0, -1000000, tst_document_markup_detail::Kind::h3, 0}
                                      << u"quote|0|0|-1000000|h3|0"_s;
    }
    void signatures()
    {
        QFETCH(BlockInfo, info);
        QFETCH(QString, signature);
        QCOMPARE(info.signature(), signature);
        QCOMPARE(BlockInfo::parse(signature), std::optional<BlockInfo>(info));
    }

    void parsing_data()
    {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<std::optional<BlockInfo>>("info");
        // The kind decides whether there is any result: no value, a value that isn't a string, or
        // Text with a capital gives nullopt. Later pieces may be missing and then take their
        // defaults.
        QTest::newRow("absent") << QVariant() << std::optional<BlockInfo>();
        QTest::newRow("not a string") << QVariant(5) << std::optional<BlockInfo>();
        QTest::newRow("first piece not a kind") << QVariant(u"Text|0|0|-|-|0"_s) << std::optional<BlockInfo>();
        QTest::newRow("kind alone") << QVariant(u"h2"_s) << std::optional<BlockInfo>(BlockInfo{tst_document_markup_detail::Kind::h2});
        // Each bad piece falls back by itself: true isn't 1, so checked is false; x gives level 0;
        // the empty origin and the unknown h9 become absent; the space before 4 makes spacing 0.
        QTest::newRow("unreadable pieces") << QVariant(u"bullet|true|x||h9| 4"_s)
                                           << std::optional<BlockInfo>(BlockInfo{tst_document_markup_detail::Kind::bullet});
        QTest::newRow("signs and extra pieces") << QVariant(u"todo|1|+3|-7|text|-2|more"_s)
                                                << std::optional<BlockInfo>(BlockInfo{tst_document_markup_detail::Kind::todo, true, 3, -7, tst_document_markup_detail::Kind::text, -2});
        // A sign without digits isn't a number, so level and spacing become 0. The origin doesn't
        // fit qint64 and becomes absent instead of being wrapped or clamped.
        QTest::newRow("sign alone, out of range")
            << QVariant(u"text|0|-|99999999999999999999|-|+"_s) << std::optional<BlockInfo>(BlockInfo{});
    }
    void parsing()
    {
        QFETCH(QVariant, value);
        QFETCH(std::optional<BlockInfo>, info);
        QCOMPARE(BlockInfo::parse(value), info);
    }

    void writesAttributes()
    {
        // The CRLF in the first run becomes one U+2028, so b is at position 2, c at 3, d at 4, the
        // separator at 5 and z at 6. The empty italic run has no character to carry it and leaves
        // no trace.
        DocBlock todo = tst_document_markup_detail::blockOf(tst_document_markup_detail::Kind::todo, {{.text = u"a\r\nb"_s, .bold = true, .link = u"https://x/y"_s},
                                           {.text = QString(), .italic = true},
                                           {.text = u"c"_s, .strike = true, .code = true, .size = 13, .segment = 7},
                                           {.text = u"d"_s, .unbold = true}});
        todo.checked = true;
        todo.origin = 3;
        const DocBlock last = tst_document_markup_detail::blockOf(tst_document_markup_detail::Kind::text, {{.text = u"z"_s}});
        const AttributedText text = tst_document_markup_detail::markup().attributedString({todo, last});
        QCOMPARE(text.string(), u"a\u2028bcd\nz"_s);
        const QString signature = u"todo|1|0|3|-|0"_s;
        // The keys are spelled out rather than taken from markup(), so a changed key name fails
        // here. The whole map is compared, which also proves that flags that are off get no entry.
        QCOMPARE(text.attributes(0), (QVariantMap{{u"pelko.doc.block"_s, signature},
                                                  {u"pelko.doc.bold"_s, true},
                                                  {u"pelko.doc.link"_s, u"https://x/y"_s}}));
        QCOMPARE(text.attributes(3), (QVariantMap{{u"pelko.doc.block"_s, signature},
                                                  {u"pelko.doc.strike"_s, true},
                                                  {u"pelko.doc.code"_s, true},
                                                  {u"pelko.doc.size"_s, 13.0},
                                                  {u"pelko.doc.segment"_s, qint64(7)}}));
        // Unbold shares the bold key: true means bold, false means unbold and a missing key means
        // neither, so the false entry must not be dropped as a default.
        QCOMPARE(text.attributes(4), (QVariantMap{{u"pelko.doc.block"_s, signature}, {u"pelko.doc.bold"_s, false}}));
        QCOMPARE(text.attributes(5), tst_document_markup_detail::blockAttribute(signature)); // the separator carries only the block
        QCOMPARE(text.attribute(u"pelko.doc.block"_s, 6), QVariant(u"text|0|0|-|-|0"_s));
    }

    void roundTripKeepsBlocksAndRuns()
    {
        DocBlock heading = tst_document_markup_detail::blockOf(tst_document_markup_detail::Kind::h2, {{.text = u"Title"_s}});
        heading.origin = 0;
        // Neighbouring runs differ in format, because equal neighbours would be merged on reading.
        // The newline in the last run must not end the block; it travels as a line separator and
        // comes back as a newline.
        DocBlock bullet = tst_document_markup_detail::blockOf(tst_document_markup_detail::Kind::bullet, {{.text = u"bold"_s, .bold = true},
                                               {.text = u" mid "_s, .italic = true, .strike = true},
                                               {.text = u"code/"_s, .code = true, .link = u"https://a.b/c"_s},
                                               {.text = u"big"_s, .size = 18.5},
                                               {.text = u"00:01:02"_s, .segment = 4},
                                               {.text = u"not bold"_s, .unbold = true},
                                               {.text = u"中文😀\nline"_s}});
        bullet.level = 2;
        bullet.style = tst_document_markup_detail::Kind::h3;
        bullet.spacing = 8;
        bullet.origin = 1;
        DocBlock todo = tst_document_markup_detail::blockOf(tst_document_markup_detail::Kind::todo, {{.text = u"done"_s}});
        todo.checked = true;
        todo.origin = -1000000;
        // This block has no character of its own, but it isn't last, so the separator after it
        // carries its signature.
        const DocBlock empty = tst_document_markup_detail::blockOf(tst_document_markup_detail::Kind::quote, {{}});
        const DocBlock last = tst_document_markup_detail::blockOf(tst_document_markup_detail::Kind::footer, {{.text = u"end"_s}});
        const std::vector<DocBlock> blocks{heading, bullet, todo, empty, last};
        QCOMPARE(tst_document_markup_detail::roundTrip(blocks), tst_document_markup_detail::withoutIds(blocks));
    }

    void roundTripNormalises()
    {
        // Once the empty bold run is gone, a and b have the same format and merge. CRLF, CR,
        // U+2029 and U+2028 inside a run each come back as one newline, and none of them splits
        // the block.
        DocBlock first = tst_document_markup_detail::blockOf(tst_document_markup_detail::Kind::text, {{.text = u"a"_s},
                                            {.text = QString(), .bold = true},
                                            {.text = u"b\r\nc\rd\u2029e\u2028f"_s},
                                            {.text = u"B"_s, .bold = true, .unbold = true},
                                            {.text = u"g"_s, .unbold = false}});
        first.origin = 4;
        first.spacing = 0;
        DocBlock second = tst_document_markup_detail::blockOf(tst_document_markup_detail::Kind::text, {{.text = u"h"_s}});
        second.origin = 4;
        const std::vector<DocBlock> back = tst_document_markup_detail::roundTrip({first, second});
        QCOMPARE(back.size(), size_t(2));
        // B has both bold and unbold set, and bold wins. Unbold false on g comes back absent, so g
        // stays apart from the first run only because B lies between them.
        const std::vector<DocRun> expectedRuns{{.text = u"ab\nc\nd\ne\nf"_s}, {.text = u"B"_s, .bold = true}, {.text = u"g"_s}};
        QCOMPARE(back[0].runs, expectedRuns);
        QCOMPARE(back[0].origin, std::optional<qint64>(4));
        // Spacing 0 and absent spacing share the signature piece 0, so the difference can't
        // survive and reading gives absent.
        QVERIFY(!back[0].spacing);
        QVERIFY(!back[1].origin); // only the first block keeps a repeated origin
    }

    void emptyTexts()
    {
        QVERIFY(tst_document_markup_detail::markup().attributedString({}).isEmpty());
        // The trip isn't symmetric: an empty list of blocks becomes an empty text, but an empty
        // text reads back as one block with one empty run.
        const SummaryDocument document = tst_document_markup_detail::markup().blocks(AttributedText());
        QCOMPARE(document.version, 1);
        QVERIFY(document.feedback.empty());
        QCOMPARE(tst_document_markup_detail::withoutIds(document.blocks), tst_document_markup_detail::withoutIds({tst_document_markup_detail::blockOf(tst_document_markup_detail::Kind::text, {{}})}));
        QVERIFY(!document.blocks.front().id.isNull());

        // With no characters there is no attribute to take the kind from, so the typing format
        // decides it.
        BlockInfo typing{tst_document_markup_detail::Kind::bullet, false, 1};
        DocBlock expected = tst_document_markup_detail::blockOf(tst_document_markup_detail::Kind::bullet, {{}});
        expected.level = 1;
        QCOMPARE(tst_document_markup_detail::withoutIds(tst_document_markup_detail::markup().blocks(AttributedText(), typing).blocks), tst_document_markup_detail::withoutIds({expected}));

        // A lone block without text comes back as plain text.
        QCOMPARE(tst_document_markup_detail::roundTrip({tst_document_markup_detail::blockOf(tst_document_markup_detail::Kind::h1, {})}), tst_document_markup_detail::withoutIds({tst_document_markup_detail::blockOf(tst_document_markup_detail::Kind::text, {{}})}));
    }

    void finalEmptyBlockTravelsOnTheSeparator()
    {
        // Neither block has characters, so the whole text is one separator. It holds the heading's
        // signature under the block key and the to-do's under the next key, as no character
        // follows to carry it.
        DocBlock first = tst_document_markup_detail::blockOf(tst_document_markup_detail::Kind::h2, {});
        DocBlock second = tst_document_markup_detail::blockOf(tst_document_markup_detail::Kind::todo, {{.text = QString(), .bold = true}});
        second.checked = true;
        second.level = 3;
        const AttributedText text = tst_document_markup_detail::markup().attributedString({first, second});
        QCOMPARE(text.string(), u"\n"_s);
        QCOMPARE(text.attributes(0), (QVariantMap{{u"pelko.doc.block"_s, u"h2|0|0|-|-|0"_s},
                                                  {u"pelko.doc.next"_s, u"todo|1|3|-|-|0"_s}}));
        // The reader gives a block without text one plain empty run, so the bold of the empty run
        // isn't expected back.
        second.runs = {{}};
        first.runs = {{}};
        QCOMPARE(tst_document_markup_detail::roundTrip({first, second}), tst_document_markup_detail::withoutIds({first, second}));

        // A non-empty last block leaves no separator and no extra block.
        const std::vector<DocBlock> two{tst_document_markup_detail::blockOf(tst_document_markup_detail::Kind::text, {{.text = u"a"_s}}), tst_document_markup_detail::blockOf(tst_document_markup_detail::Kind::text, {{.text = u"b"_s}})};
        QCOMPARE(tst_document_markup_detail::markup().attributedString(two).string(), u"a\nb"_s);
        QCOMPARE(tst_document_markup_detail::roundTrip(two), tst_document_markup_detail::withoutIds(two));
    }

    void finalBlockWithoutNext_data()
    {
        QTest::addColumn<QString>("lastSignature");
        QTest::addColumn<BlockInfo>("expected");
        // Without a next key the final empty block follows from the one before it: text after a
        // heading, another bullet after a bullet. Only the kind can carry over; the tick, level 2,
        // origin 4, style h1 and spacing 9 go back to defaults.
        QTest::newRow("after heading") << u"h2|0|0|4|-|9"_s << BlockInfo{tst_document_markup_detail::Kind::text};
        QTest::newRow("after bullet") << u"bullet|1|2|4|h1|9"_s << BlockInfo{tst_document_markup_detail::Kind::bullet};
    }
    void finalBlockWithoutNext()
    {
        QFETCH(QString, lastSignature);
        QFETCH(BlockInfo, expected);
        AttributedText text(u"a\n"_s, tst_document_markup_detail::blockAttribute(lastSignature));
        const SummaryDocument document = tst_document_markup_detail::markup().blocks(text);
        QCOMPARE(document.blocks.size(), size_t(2));
        QCOMPARE(BlockInfo::fromBlock(document.blocks[1]), expected);
        QCOMPARE(document.blocks[1].runs, std::vector<DocRun>{DocRun()});

        // The typing format wins over everything.
        const BlockInfo typing{tst_document_markup_detail::Kind::h6, false, 0, 12};
        QCOMPARE(BlockInfo::fromBlock(tst_document_markup_detail::markup().blocks(text, typing).blocks[1]), typing);
    }

    void readsParagraphSeparators()
    {
        // CRLF counts as one separator; taken as two it would add an empty block between a and b.
        // U+2028 only breaks a line, so five letters give four blocks.
        AttributedText text(u"a\r\nb\rc\u2029d\u2028e"_s, tst_document_markup_detail::blockAttribute(u"bullet|0|0|-|-|0"_s));
        const SummaryDocument document = tst_document_markup_detail::markup().blocks(text);
        QStringList texts;
        for (const DocBlock &b : document.blocks)
            texts << b.plainText();
        QCOMPARE(texts, (QStringList{u"a"_s, u"b"_s, u"c"_s, u"d\ne"_s}));
    }

    void readsStretches()
    {
        const QString signature = u"text|0|0|-|-|0"_s;
        AttributedText text;
        // Runs are cut where the run format changes, not where the attribute map does. Font and
        // color aren't part of a run, so ab and cd join as abcd, and bold given as the number 1
        // reads like true.
        text.append(u"ab"_s, {{tst_document_markup_detail::markup().block, signature}, {tst_document_markup_detail::markup().bold, true}, {u"font"_s, u"Serif"_s}});
        text.append(u"cd"_s, {{tst_document_markup_detail::markup().block, signature}, {tst_document_markup_detail::markup().bold, true}, {u"color"_s, u"red"_s}});
        text.append(u"ef"_s, {{tst_document_markup_detail::markup().block, signature}, {tst_document_markup_detail::markup().italic, true}});
        text.append(u"gh"_s, {{tst_document_markup_detail::markup().block, signature}, {tst_document_markup_detail::markup().bold, 1}});
        const std::vector<DocRun> expected{{.text = u"abcd"_s, .bold = true}, {.text = u"ef"_s, .italic = true},
                                           {.text = u"gh"_s, .bold = true}};
        QCOMPARE(tst_document_markup_detail::markup().blocks(text).blocks.front().runs, expected);

        // Display attributes added by the editor after writing change nothing either.
        AttributedText written = tst_document_markup_detail::markup().attributedString({tst_document_markup_detail::blockOf(tst_document_markup_detail::Kind::text, {{.text = u"abcdef"_s}})});
        written.addAttribute(u"font"_s, u"Mono"_s, 2, 2);
        QCOMPARE(tst_document_markup_detail::markup().blocks(written).blocks.front().runs, std::vector<DocRun>{{.text = u"abcdef"_s}});
    }

    void readsAttributeValues_data()
    {
        QTest::addColumn<QVariantMap>("attributes");
        QTest::addColumn<DocRun>("run");
        const QString bold = u"pelko.doc.bold"_s;
        QTest::newRow("bold false is unbold") << QVariantMap{{bold, false}} << DocRun{.text = u"x"_s, .unbold = true};
        QTest::newRow("bold 0 is unbold") << QVariantMap{{bold, 0}} << DocRun{.text = u"x"_s, .unbold = true};
        QTest::newRow("bold 2 is bold") << QVariantMap{{bold, 2}} << DocRun{.text = u"x"_s, .bold = true};
        // A value that isn't a number turns a flag on by being there, whatever the string says. A
        // numeric zero turns it off, and only bold has an explicit off state to record that.
        QTest::newRow("italic string is italic") << QVariantMap{{u"pelko.doc.italic"_s, u"no"_s}}
                                                 << DocRun{.text = u"x"_s, .italic = true};
        QTest::newRow("code 0.0 is off") << QVariantMap{{u"pelko.doc.code"_s, 0.0}} << DocRun{.text = u"x"_s};
        // Size and segment accept integers and doubles alike, but not digits inside a string.
        QTest::newRow("integer size") << QVariantMap{{u"pelko.doc.size"_s, 12}} << DocRun{.text = u"x"_s, .size = 12};
        QTest::newRow("size as text ignored") << QVariantMap{{u"pelko.doc.size"_s, u"12"_s}} << DocRun{.text = u"x"_s};
        QTest::newRow("segment as double") << QVariantMap{{u"pelko.doc.segment"_s, 3.0}}
                                           << DocRun{.text = u"x"_s, .segment = 3};
        QTest::newRow("segment as text ignored") << QVariantMap{{u"pelko.doc.segment"_s, u"3"_s}} << DocRun{.text = u"x"_s};
        QTest::newRow("link as URL") << QVariantMap{{u"pelko.doc.link"_s, QUrl(u"https://a.b/c d"_s)}}
                                     << DocRun{.text = u"x"_s, .link = u"https://a.b/c%20d"_s};
        QTest::newRow("link as number ignored") << QVariantMap{{u"pelko.doc.link"_s, 4}} << DocRun{.text = u"x"_s};
    }
    void readsAttributeValues()
    {
        QFETCH(QVariantMap, attributes);
        QFETCH(DocRun, run);
        QCOMPARE(tst_document_markup_detail::markup().run(u"x"_s, attributes), run);
    }

    void markupWithUnboldKey()
    {
        // A copy is changed, so the shared markup keeps its keys for the other tests. With an
        // unbold key set, unbold is written as true under it and the bold key is left out.
        DocMarkup custom = tst_document_markup_detail::markup();
        custom.unbold = u"test.unbold"_s;
        const DocRun run{.text = u"x"_s, .unbold = true};
        const QVariantMap attributes = custom.attributes(run, BlockInfo());
        QCOMPARE(attributes.value(u"test.unbold"_s), QVariant(true));
        QVERIFY(!attributes.contains(custom.bold));
        QCOMPARE(custom.run(u"x"_s, attributes), run);
        QCOMPARE(custom.run(u"x"_s, {{custom.bold, true}, {u"test.unbold"_s, true}}),
                 (DocRun{.text = u"x"_s, .bold = true}));
    }

    void blockPositions_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<qsizetype>("position");
        QTest::addColumn<qsizetype>("block");
        QTest::addColumn<qsizetype>("offset");
        // The second block starts at position 3. Position 2, just before the separator, still
        // belongs to the first block as its end.
        QTest::newRow("end of second") << u"ab\ncd"_s << qsizetype(5) << qsizetype(1) << qsizetype(2);
        QTest::newRow("end of first") << u"ab\ncd"_s << qsizetype(2) << qsizetype(0) << qsizetype(2);
        QTest::newRow("start of second") << u"ab\ncd"_s << qsizetype(3) << qsizetype(1) << qsizetype(0);
        QTest::newRow("after final separator") << u"ab\n"_s << qsizetype(3) << qsizetype(1) << qsizetype(0);
        // CRLF is one separator two units wide. A position between its halves is held at the end
        // of the block before, offset 2 rather than 3, and the next block begins at 4.
        QTest::newRow("inside crlf") << u"ab\r\ncd"_s << qsizetype(3) << qsizetype(0) << qsizetype(2);
        QTest::newRow("after crlf") << u"ab\r\ncd"_s << qsizetype(4) << qsizetype(1) << qsizetype(0);
        QTest::newRow("line separator stays in block") << u"a\u2028b"_s << qsizetype(2) << qsizetype(0) << qsizetype(2);
        QTest::newRow("clamped below") << u"ab"_s << qsizetype(-4) << qsizetype(0) << qsizetype(0);
        QTest::newRow("clamped above") << u"ab\ncd"_s << qsizetype(99) << qsizetype(1) << qsizetype(2);
        QTest::newRow("empty text") << QString() << qsizetype(0) << qsizetype(0) << qsizetype(0);
    }
    void blockPositions()
    {
        QFETCH(QString, text);
        QFETCH(qsizetype, position);
        QFETCH(qsizetype, block);
        QFETCH(qsizetype, offset);
        QCOMPARE(DocMarkup::blockPosition(position, text), (DocMarkup::BlockPosition{block, offset}));
    }

    void locations_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<qsizetype>("block");
        QTest::addColumn<qsizetype>("offset");
        QTest::addColumn<qsizetype>("location");
        // Block 1 starts at 3 and is 2 long, so offset 9 stops at 5. In block 0 the same offset
        // stops at 2, before the separator, and doesn't spill into the next block. A block past
        // the last gives the end of the text, even with offset 0.
        QTest::newRow("offset past the block") << u"ab\ncd"_s << qsizetype(1) << qsizetype(9) << qsizetype(5);
        QTest::newRow("block past the text") << u"ab\ncd"_s << qsizetype(7) << qsizetype(0) << qsizetype(5);
        QTest::newRow("offset kept in first block") << u"ab\ncd"_s << qsizetype(0) << qsizetype(9) << qsizetype(2);
        QTest::newRow("negative offset") << u"ab\ncd"_s << qsizetype(1) << qsizetype(-3) << qsizetype(3);
        QTest::newRow("huge offset") << u"ab\ncd"_s << qsizetype(0) << std::numeric_limits<qsizetype>::max()
                                     << qsizetype(2);
        // A result inside a character moves back to its start. The emoji takes positions 1 and 2,
        // so offset 2 gives 1, while offset 3 is already past it and stays.
        QTest::newRow("inside a surrogate pair") << u"a😀b"_s << qsizetype(0) << qsizetype(2) << qsizetype(1);
        QTest::newRow("inside a combined character") << u"e\u0301x"_s << qsizetype(0) << qsizetype(1) << qsizetype(0);
        QTest::newRow("after a surrogate pair") << u"a😀b"_s << qsizetype(0) << qsizetype(3) << qsizetype(3);
    }
    void locations()
    {
        QFETCH(QString, text);
        QFETCH(qsizetype, block);
        QFETCH(qsizetype, offset);
        QFETCH(qsizetype, location);
        QCOMPARE(DocMarkup::location(block, offset, text), location);
    }
};

// A Q_OBJECT class defined in a .cpp file needs the .moc include below for its meta-object code.
PELKO_TEST(DocumentMarkupTest)
#include "tst_document_markup.moc"

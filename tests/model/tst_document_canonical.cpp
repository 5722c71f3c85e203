/*
 * Checks the canonical form of a summary document, a normalised copy whose JSON text is hashed so
 * that documents with the same content can be recognised. Blocks pass through canonical or
 * canonicalJSON, which number the ids by position, unify line breaks, merge runs with equal marks
 * and drop feedback. One test pins the exact text and its hash, and the others take the rules one
 * by one. The last test checks that normalising a result again changes nothing.
 */
#include "model/document/summary_document.h"
#include "model/stable_hash.h"
#include "support/test_registry.h"

#include <QTest>

using namespace pelko;
using namespace Qt::StringLiterals;

namespace tst_document_canonical_detail {

using Kind = DocBlock::Kind;

// Leaves the id at whatever a new block gets; the canonical form replaces it, so the expected
// texts do not depend on it.
DocBlock block(std::vector<DocRun> runs, Kind kind = Kind::text)
{
    DocBlock result;
    result.kind = kind;
    result.runs = std::move(runs);
    return result;
}

// What an empty input turns into: one text block with one empty run. Keys stand in alphabetical
// order, and optional fields that are unset, such as origin, size or link, have no key at all.
const QString kDefaultDocument =
    uR"({"blocks":[{"checked":false,"id":"00000000-0000-4000-8000-000000000000","kind":"text","level":0,)"
    uR"("runs":[{"bold":false,"code":false,"italic":false,"strike":false,"text":""}]}],"feedback":[],"version":1})"_s;

} // namespace

class DocumentCanonicalTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void goldenText()
    {
        // The empty italic run vanishes, so the runs around it become neighbours. Their marks are
        // equal (16.0 and 16 are one size), and they join to "a/b\ncd". The last run is bold,
        // which cancels its unbold, so five runs become three.
        DocBlock rich = tst_document_canonical_detail::block({{.text = u"a/b\r\nc"_s, .bold = true, .link = u"https://x.y/z"_s, .size = 16.0},
                               {.text = QString(), .italic = true},
                               {.text = u"d"_s, .bold = true, .link = u"https://x.y/z"_s, .size = 16},
                               {.text = u"\"q\"\\\t\u0001"_s, .size = 12.5, .segment = 3, .unbold = true},
                               {.text = u"中😀"_s, .bold = true, .unbold = true}},
                              tst_document_canonical_detail::Kind::bullet);
        rich.level = 1;
        rich.origin = 2;
        rich.style = tst_document_canonical_detail::Kind::h3;
        rich.spacing = 6;
        rich.checked = true;
        const QString expected =
            uR"({"blocks":[{"checked":true,"id":"00000000-0000-4000-8000-000000000000","kind":"bullet","level":1,)"
            uR"("origin":2,"runs":[{"bold":true,"code":false,"italic":false,"link":"https:\/\/x.y\/z","size":16,)"
            uR"("strike":false,"text":"a\/b\ncd"},{"bold":false,"code":false,"italic":false,"segment":3,)"
            // (escapes written out: moc cannot read this one as a raw string)
            u"\"size\":12.5,\"strike\":false,\"text\":\"\\\"q\\\"\\\\\\t\\u0001\",\"unbold\":true},{\"bold\":true,\"code\":false,"
            uR"("italic":false,"strike":false,"text":"中😀"}],"spacing":6,"style":"h3"}],"feedback":[],"version":1})"_s;
        const QString json = SummaryDocument::canonicalJSON({rich});
        // The text is compared before the hash because a differing text shows where the change is,
        // while a differing hash only shows that there is one.
        QCOMPARE(json, expected);
        // Fingerprints are compared with other devices: this value (FNV-1a of the text above) must never change.
        QCOMPARE(fnv1aHash(json), Q_INT64_C(-4475452197103017412));
    }

    void emptyInputsGiveTheDefaultBlock_data()
    {
        QTest::addColumn<std::vector<DocBlock>>("blocks");
        QTest::newRow("no blocks") << std::vector<DocBlock>{};
        // Runs without text are dropped even when they carry a mark such as bold.
        QTest::newRow("one block of empty runs") << std::vector<DocBlock>{tst_document_canonical_detail::block({{}, {.text = QString(), .bold = true}})};
        // A lone empty block loses its kind; the heading comes out as a text block.
        QTest::newRow("lone empty heading") << std::vector<DocBlock>{tst_document_canonical_detail::block({}, tst_document_canonical_detail::Kind::h1)};
        // The tick and the origin are lost as well, so an emptied to-do equals a document with no
        // blocks.
        DocBlock todo = tst_document_canonical_detail::block({}, tst_document_canonical_detail::Kind::todo);
        todo.checked = true;
        todo.origin = 3;
        QTest::newRow("lone empty to-do") << std::vector<DocBlock>{todo};
    }
    void emptyInputsGiveTheDefaultBlock()
    {
        QFETCH(std::vector<DocBlock>, blocks);
        QCOMPARE(SummaryDocument::canonicalJSON(blocks), tst_document_canonical_detail::kDefaultDocument);
    }

    void positionalIds()
    {
        // The vector holds eleven copies of one block, all with the same id. Eleven are needed
        // because index 10 is the first whose hexadecimal digit is a letter.
        const std::vector<DocBlock> blocks(11, tst_document_canonical_detail::block({{.text = u"x"_s}}));
        const SummaryDocument canonical = SummaryDocument::canonical(blocks);
        QCOMPARE(canonical.blocks[0].id, QUuid(u"00000000-0000-4000-8000-000000000000"_s));
        QCOMPARE(canonical.blocks[10].id, QUuid(u"00000000-0000-4000-8000-00000000000a"_s));
        // Checked on the text as well, since comparing QUuid values cannot tell upper from lower
        // case and the hash can.
        QVERIFY(SummaryDocument::canonicalJSON(blocks).contains(u"\"id\":\"00000000-0000-4000-8000-00000000000A\""_s));
    }

    void twoEmptyBlocksStayTwo()
    {
        // The reset to the default block applies to a single empty block only. With two, both stay
        // and the heading keeps its kind, yet no runs and two empty runs each become one default
        // run.
        const SummaryDocument canonical = SummaryDocument::canonical({tst_document_canonical_detail::block({}, tst_document_canonical_detail::Kind::h2), tst_document_canonical_detail::block({{}, {}})});
        QCOMPARE(canonical.blocks.size(), size_t(2));
        QVERIFY(canonical.blocks[0].kind == tst_document_canonical_detail::Kind::h2);
        QCOMPARE(canonical.blocks[0].runs, std::vector<DocRun>{DocRun()});
        QCOMPARE(canonical.blocks[1].runs, std::vector<DocRun>{DocRun()});
    }

    void invisibleDifferencesCompareEqual()
    {
        // Ids, how text is cut into runs, kinds of line break and feedback are invisible.
        const std::vector<DocBlock> a{tst_document_canonical_detail::block({{.text = u"ab"_s}, {.text = u"cd\r\n"_s}}), tst_document_canonical_detail::block({{.text = u"e"_s}})};
        const std::vector<DocBlock> b{tst_document_canonical_detail::block({{.text = u"a"_s}, {}, {.text = u"bcd\u2028"_s}}), tst_document_canonical_detail::block({{.text = u"e"_s}})};
        QCOMPARE(SummaryDocument::canonicalJSON(a), SummaryDocument::canonicalJSON(b));
        QCOMPARE(SummaryDocument::canonical(a), SummaryDocument::canonical(b));
        // The order of blocks is content, so swapping them must change the text.
        const std::vector<DocBlock> reordered{a[1], a[0]};
        QVERIFY(SummaryDocument::canonicalJSON(a) != SummaryDocument::canonicalJSON(reordered));
    }

    void runsAreMergedAndNormalised()
    {
        QSet<qint64> seen;
        // The first run is bold, so its unbold is dropped and it joins the second. "e" comes out
        // as a plain run and "f" keeps its unbold, which holds the two apart. Sizes 14 and 14.0
        // are equal and give "gh".
        const DocBlock canonical = SummaryDocument::canonicalBlock(
            tst_document_canonical_detail::block({{.text = u"a\rb"_s, .bold = true, .unbold = true},
                   {.text = u"c\u2029d"_s, .bold = true},
                   {.text = u"e"_s, .unbold = false},
                   {.text = u"f"_s, .unbold = true},
                   {.text = u"g"_s, .size = 14},
                   {.text = u"h"_s, .size = 14.0}}),
            seen);
        const std::vector<DocRun> expected{{.text = u"a\nbc\nd"_s, .bold = true},
                                           {.text = u"e"_s},
                                           {.text = u"f"_s, .unbold = true},
                                           {.text = u"gh"_s, .size = 14}};
        QCOMPARE(canonical.runs, expected);
    }

    // An origin counts only the first time it appears: the third block repeats 2 and loses it. A
    // spacing of 0 is the same as none, while -4 is kept.
    void originsAndSpacing()
    {
        DocBlock first = tst_document_canonical_detail::block({{.text = u"a"_s}});
        first.origin = 2;
        first.spacing = 0;
        DocBlock second = tst_document_canonical_detail::block({{.text = u"b"_s}});
        second.spacing = -4;
        DocBlock third = tst_document_canonical_detail::block({{.text = u"c"_s}});
        third.origin = 2;
        const SummaryDocument canonical = SummaryDocument::canonical({first, second, third});
        QCOMPARE(canonical.blocks[0].origin, std::optional<qint64>(2));
        QVERIFY(!canonical.blocks[1].origin);
        QVERIFY(!canonical.blocks[2].origin);
        QVERIFY(!canonical.blocks[0].spacing);
        QCOMPARE(canonical.blocks[1].spacing, std::optional<qint64>(-4));
        QVERIFY(!SummaryDocument::canonicalJSON({first}).contains(u"spacing"_s));
    }

    // JSON has no infinity and no NaN. The whole result is then empty; no text with a substitute
    // number is produced.
    void sizeThatJsonCannotCarry()
    {
        QCOMPARE(SummaryDocument::canonicalJSON({tst_document_canonical_detail::block({{.text = u"x"_s, .size = qInf()}})}), QString());
        QCOMPARE(SummaryDocument::canonicalJSON({tst_document_canonical_detail::block({{.text = u"x"_s, .size = qQNaN()}})}), QString());
        // No byte is mixed in, so the result is the 64-bit FNV-1a starting value, read as a signed
        // number, and not zero.
        QCOMPARE(fnv1aHash(QString()), Q_INT64_C(-3750763034362895579)); // callers hash the empty text as it is
    }

    void fromJson()
    {
        QVERIFY(!SummaryDocument::canonical(u"not json"_s));
        // This overload gives no result here, unlike the one for blocks, which turns an empty list
        // into the default block.
        QVERIFY(!SummaryDocument::canonical(u"{\"version\":1,\"blocks\":[]}"_s));
        const QString stored =
            uR"({"version":7,"blocks":[{"id":"6f3c1d2e-aaaa-4bbb-8ccc-0123456789ab","kind":"h2","checked":false,)"
            uR"("level":0,"runs":[{"text":"T","bold":false,"italic":false,"strike":false,"code":false},)"
            uR"({"text":"i","bold":false,"italic":false,"strike":false,"code":false}]}],)"
            uR"("feedback":[{"date":1,"rating":"up","excerpt":"T"}]})"_s;
        const auto canonical = SummaryDocument::canonical(stored);
        // Has to come before the lines below, which dereference the optional.
        QVERIFY(canonical);
        const auto decoded = SummaryDocument::decode(stored.toUtf8());
        // Starting from stored text must give the same result as decoding it first and passing the
        // blocks.
        QCOMPARE(canonical, SummaryDocument::canonical(decoded->blocks));
        // The stored version 7 is not carried over; the canonical form has 1.
        QCOMPARE(canonical->version, 1);
        QVERIFY(canonical->feedback.empty());
        QCOMPARE(canonical->blocks.front().runs, std::vector<DocRun>{{.text = u"Ti"_s}});
    }

    void canonicalIsAFixedPoint()
    {
        // Combines a line break, two runs that must stay apart, a style and an origin, so a rule
        // that acts again on its own output would show.
        DocBlock styled = tst_document_canonical_detail::block({{.text = u"x\r\ny"_s, .italic = true}, {.text = u"z"_s, .unbold = true}}, tst_document_canonical_detail::Kind::quote);
        styled.style = tst_document_canonical_detail::Kind::h1;
        styled.origin = 5;
        const std::vector<DocBlock> blocks{styled, tst_document_canonical_detail::block({{.text = u"w"_s, .link = u"a/b"_s}})};
        const SummaryDocument once = SummaryDocument::canonical(blocks);
        const SummaryDocument twice = SummaryDocument::canonical(once.blocks);
        QCOMPARE(twice, once);
        QCOMPARE(SummaryDocument::canonicalJSON(once.blocks), SummaryDocument::canonicalJSON(blocks));
        // The canonical text is itself a readable document, and reading it back gives the same
        // value.
        QCOMPARE(SummaryDocument::canonical(SummaryDocument::canonicalJSON(blocks)), once);
    }
};

PELKO_TEST(DocumentCanonicalTest)
#include "tst_document_canonical.moc"

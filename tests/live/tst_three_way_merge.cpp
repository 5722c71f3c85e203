/*
 * Checks how a base, a remote and a local document are merged block by block, using a short text
 * notation that fits a whole case on one table row. document() turns the notation into blocks with
 * numbered ids, and notation() turns a result back, showing ids the merge made up as a star. The
 * tables for merging with and without a base pass through both, while documentData() works on
 * encoded bytes. The last two tests check the character and alignment helpers on their own. The
 * tests share no state.
 */
#include "live/three_way_merge.h"
#include "support/test_registry.h"

#include <QSet>
#include <QTest>

using namespace pelko;
using namespace Qt::StringLiterals;

namespace tst_three_way_merge_detail {

QUuid numberedId(int number)
{
    // The number is padded with zeros to the twelve digits of the last group, so 7 gives
    // 00000000-0000-4000-8000-000000000007. notation() relies on this fixed beginning to recognise
    // such an id.
    return QUuid::fromString(u"00000000-0000-4000-8000-%1"_s.arg(number, 12, 10, QLatin1Char('0')));
}

// "1=A 2=B": paragraphs with ids numbered 1 and 2 and the texts A and B; "_" in a text is a space, "3=" an empty
// paragraph, "3=A#h2" a heading and "3=A#bold" a bold run; "-" is no document at all.
std::optional<SummaryDocument> document(const QString &notation)
{
    // No document and an empty document are different inputs: "-" gives the first, while an empty
    // string gives a document without blocks.
    if (notation == u"-")
        return std::nullopt;
    SummaryDocument result;
    for (const QString &token : notation.split(u' ', Qt::SkipEmptyParts)) {
        const QStringList parts = token.split(u'=');
        // A token must contain "=", because the second part is read without a check. "3=" splits
        // into "3" and an empty text, which is fine.
        const QStringList textAndFormat = parts[1].split(u'#');
        DocBlock block;
        block.id = numberedId(parts[0].toInt());
        DocRun run{.text = QString(textAndFormat[0]).replace(u'_', u' ')};
        // value(1) gives an empty string when there is no "#", so tokens without a format need no
        // check of their own.
        if (textAndFormat.value(1) == u"h2")
            block.kind = DocBlock::Kind::h2;
        if (textAndFormat.value(1) == u"bold")
            run.bold = true;
        block.runs.push_back(run);
        result.blocks.push_back(block);
    }
    return result;
}

// The same notation back (formats as written); an id that is not one of the numbered ones shows as "*".
QString notation(const SummaryDocument &document)
{
    QStringList tokens;
    for (const DocBlock &block : document.blocks) {
        // Section 4 is the last group of the id. Its leading zeros vanish in the conversion, so
        // 000000000007 shows as 7.
        const QString number = block.id.toString(QUuid::WithoutBraces).section(u'-', 4);
        const bool numbered = block.id.toString(QUuid::WithoutBraces).startsWith(u"00000000-0000-4000-8000-");
        QString token = (numbered ? QString::number(number.toInt()) : u"*"_s) + u'=' +
                        QString(block.plainText()).replace(u' ', u'_');
        if (block.kind == DocBlock::Kind::h2)
            token += u"#h2"_s;
        // Only the first run is looked at, which is enough for the blocks that document() builds
        // with a single run.
        if (!block.runs.empty() && block.runs[0].bold)
            token += u"#bold"_s;
        tokens << token;
    }
    return tokens.join(u' ');
}

QByteArray encoded(const QString &notation)
{
    // The notation must not be "-", as there would be no document to encode.
    return document(notation)->encoded().value();
}

} // namespace tst_three_way_merge_detail

class ThreeWayMergeTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void merges_data()
    {
        QTest::addColumn<QString>("base");
        QTest::addColumn<QString>("remote");
        QTest::addColumn<QString>("local");
        QTest::addColumn<QString>("merged");

        // The base lacks block 2, but without a remote document nothing is compared and local
        // comes back as it is.
        QTest::newRow("no remote document: local exactly") << "1=A" << "-" << "1=A 2=B" << "1=A 2=B";
        QTest::newRow("nothing changed") << "1=A 2=B" << "1=A 2=B" << "1=A 2=B" << "1=A 2=B";
        QTest::newRow("edits to different blocks")
            << "1=A 2=B 3=C" << "1=A2 2=B 3=C" << "1=A 2=B 3=C3" << "1=A2 2=B 3=C3";
        // Remote left block 2 as it was in the base, so nothing speaks against the removal.
        QTest::newRow("local removal of an untouched block") << "1=A 2=B 3=C" << "1=A 2=B 3=C" << "1=A 3=C"
                                                              << "1=A 3=C";
        QTest::newRow("remote deletes B, local edits C") << "1=A 2=B 3=C" << "1=A 3=C" << "1=A 2=B 3=C2"
                                                         << "1=A 3=C2";
        // An edit outweighs a removal, whichever side made it. This row and the next are mirror
        // images, and both keep the edited block 2.
        QTest::newRow("remote deletes B, local edits B: the edit stays") << "1=A 2=B 3=C" << "1=A 3=C"
                                                                         << "1=A 2=B2 3=C" << "1=A 2=B2 3=C";
        QTest::newRow("local deletes B, remote edits B: remote's edit stays")
            << "1=A 2=B 3=C" << "1=A 2=B2 3=C" << "1=A 3=C" << "1=A 2=B2 3=C";
        QTest::newRow("local deletes B, remote edits C") << "1=A 2=B 3=C" << "1=A 2=B 3=C2" << "1=A 3=C"
                                                         << "1=A 3=C2";
        QTest::newRow("each side rewrote a different block, none left alone")
            << "1=A 2=B" << "1=A2 2=B" << "1=A 2=B2" << "1=A2 2=B2";
        // Both copies of x fill the same gap between A and B. Remote's block 5 stays and local's
        // block 6 is dropped as a repeat.
        QTest::newRow("both insert the same text after A: one copy")
            << "1=A 2=B" << "1=A 5=x 2=B" << "1=A 6=x 2=B" << "1=A 5=x 2=B";
        // Remote's P and Q come first. Of local's three blocks, Q repeats remote's text and the
        // one with two spaces is blank, so only R is added, and it keeps its id 8.
        QTest::newRow("both insert different paragraphs into an empty gap")
            << "1=A 2=B" << "1=A 5=P 6=Q 2=B" << "1=A 7=Q 8=R 9=__ 2=B" << "1=A 5=P 6=Q 8=R 2=B";
        QTest::newRow("local rewrote A, remote appended two paragraphs after A")
            << "1=A 2=B" << "1=A 5=P 6=Q 2=B" << "1=A2 2=B" << "1=A2 5=P 6=Q 2=B";
        QTest::newRow("remote inserted before a block local rewrote")
            << "1=A 2=B" << "5=P 1=A 2=B" << "1=A2 2=B" << "5=P 1=A2 2=B";
        // The shared beginning "Hello " is cut from local's text, leaving "world". Remote's block
        // keeps id 2, so the remainder needs a new one.
        QTest::newRow("both rewrote one paragraph, same beginning: the rest of local's follows")
            << "1=A 2=Hello 3=C" << "1=A 2=Hello_there 3=C" << "1=A 2=Hello_world 3=C"
            << "1=A 2=Hello_there *=world 3=C";
        // With no common beginning nothing can be cut, so local's heading follows whole and stays
        // a heading, under a new id.
        QTest::newRow("both rewrote one heading, different beginnings: local's whole")
            << "1=A 2=T#h2 3=C" << "1=A 2=Remote#h2 3=C" << "1=A 2=Local#h2 3=C"
            << "1=A 2=Remote#h2 *=Local#h2 3=C";
        // "Ti" and "Tx" share the T. What remains of local's heading is just "x", and a fragment
        // like that is no longer a heading.
        QTest::newRow("cut heading becomes a paragraph")
            << "1=A 2=T#h2 3=C" << "1=A 2=Ti#h2 3=C" << "1=A 2=Tx#h2 3=C" << "1=A 2=Ti#h2 *=x 3=C";
        QTest::newRow("only remote changed a block's format: remote's block")
            << "1=A 2=B" << "1=A 2=B#bold" << "1=A 2=B" << "1=A 2=B#bold";
        // The texts are equal and only the formats conflict, so one block is kept, not two with
        // the same words.
        QTest::newRow("both changed a block's format: local's block")
            << "1=A 2=B" << "1=A 2=B#h2" << "1=A 2=B#bold" << "1=A 2=B#bold";
        // Both sides used id 5 for different paragraphs in different gaps. Remote's P comes first
        // and keeps it, and Q is renumbered so that ids stay unique.
        QTest::newRow("a result holding one id twice: the later block gets a new id")
            << "1=A 2=B" << "1=A 5=P 2=B" << "1=A 2=B 5=Q" << "1=A 5=P 2=B *=Q";
        // Blocks are matched by text: a block that moved is a deletion and an insertion, and an id shared by two
        // different paragraphs does not make them one.
        QTest::newRow("no base: remote, then what only local has")
            << "-" << "1=A 2=B" << "1=A 3=C" << "1=A 2=B *=C";
    }
    void merges()
    {
        namespace detail = tst_three_way_merge_detail;
        QFETCH(QString, base);
        QFETCH(QString, remote);
        QFETCH(QString, local);
        QFETCH(QString, merged);
        // Base and remote may be absent, but local is dereferenced, so no row may use "-" for it.
        const SummaryDocument result =
            mergeDocuments(detail::document(base), detail::document(remote), *detail::document(local));
        QCOMPARE(detail::notation(result), merged);
    }

    void versionAndFeedback()
    {
        namespace detail = tst_three_way_merge_detail;
        SummaryDocument local = *detail::document(u"1=A 2=B"_s);
        // Versions 3 and 9 and one feedback entry on each side make it visible whose values end up
        // in the result.
        local.version = 3;
        local.feedback.push_back(
            DocFeedback{.date = Date::fromReferenceSeconds(5), .rating = DocFeedback::Rating::down, .excerpt = u"A"_s});
        SummaryDocument remote = *detail::document(u"1=A 2=B 3=C"_s);
        remote.version = 9;
        remote.feedback.push_back(
            DocFeedback{.date = Date::fromReferenceSeconds(6), .rating = DocFeedback::Rating::up, .excerpt = u"B"_s});

        // With a base the local side's version and feedback stay; without one the remote side's.
        const SummaryDocument withBase = mergeDocuments(detail::document(u"1=A"_s), remote, local);
        QCOMPARE(withBase.version, 3);
        QCOMPARE(withBase.feedback, local.feedback);
        // The base holds only A, so B counts as added by both sides and appears once, and C comes
        // from remote.
        QCOMPARE(detail::notation(withBase), u"1=A 2=B 3=C"_s);
        const SummaryDocument withoutBase = mergeDocuments(std::nullopt, remote, local);
        QCOMPARE(withoutBase.version, 9);
        QCOMPARE(withoutBase.feedback, remote.feedback);
    }

    void withoutBase_data()
    {
        QTest::addColumn<QString>("document");
        QTest::addColumn<QString>("adding");
        QTest::addColumn<QString>("merged");
        // The blank block and the second P are skipped, so three of the five blocks remain. They
        // get new ids even though the empty document holds none they could clash with.
        QTest::newRow("empty document: distinct non-blank blocks, new ids")
            << "" << "1=P 2=__ 3=Q 4=P 5=R" << "*=P *=Q *=R";
        // Blocks 2 and 3 are empty or hold one space. They are dropped so that the addition
        // directly follows the last real text.
        QTest::newRow("blank tail goes before the additions") << "1=A 2= 3=_" << "4=B" << "1=A *=B";
        // Dropping the whole blank tail would leave nothing of the document, so its first blank
        // block stays in front of the addition.
        QTest::newRow("only blanks: one stays") << "1= 2=" << "4=B" << "1= *=B";
        QTest::newRow("adding a prefix of the document: unchanged") << "1=A 2=B 3=C" << "5=A 6=B" << "1=A 2=B 3=C";
        // The blank tail is removed only to make room for an addition. Here both added blocks
        // repeat A, so the document keeps its tail.
        QTest::newRow("nothing new: unchanged, blank tail kept") << "1=A 2=" << "5=A 6=A" << "1=A 2=";
        QTest::newRow("added text already elsewhere in the document") << "1=A 2=B" << "5=B" << "1=A 2=B";
        // Block 5 matches A. Block 6 then meets "Notes" and shares its five characters, so only "
        // more" is added. The cut is made at this first difference, and Z follows whole.
        QTest::newRow("common characters cut from the first differing block")
            << "1=A 2=Notes" << "5=A 6=Notes_more 7=Z" << "1=A 2=Notes *=_more *=Z";
    }
    void withoutBase()
    {
        namespace detail = tst_three_way_merge_detail;
        QFETCH(QString, document);
        QFETCH(QString, adding);
        QFETCH(QString, merged);
        const SummaryDocument result = mergeWithoutBase(*detail::document(document), detail::document(adding)->blocks);
        QCOMPARE(detail::notation(result), merged);
        // The notation shows every new id as the same star, so a repeat would go unnoticed there.
        // In the set, equal ids collapse and make it smaller than the list of blocks.
        QSet<QUuid> ids;
        for (const DocBlock &block : result.blocks)
            ids.insert(block.id);
        QCOMPARE(size_t(ids.size()), result.blocks.size());
    }

    void documentData()
    {
        namespace detail = tst_three_way_merge_detail;
        const QByteArray primary = detail::encoded(u"1=A 2=B"_s);
        const QByteArray other = detail::encoded(u"1=A 3=C"_s);
        const QByteArray garbage = "<html>not notes</html>";
        // When one side is missing or unreadable, the other comes back byte for byte. These four
        // checks cover it for both positions.
        QCOMPARE(mergeDocumentData(std::nullopt, other), std::optional<QByteArray>(other));
        QCOMPARE(mergeDocumentData(garbage, other), std::optional<QByteArray>(other));
        QCOMPARE(mergeDocumentData(primary, garbage), std::optional<QByteArray>(primary));
        QCOMPARE(mergeDocumentData(primary, std::nullopt), std::optional<QByteArray>(primary));

        const std::optional<QByteArray> merged = mergeDocumentData(primary, other);
        QVERIFY(merged);
        // The merged bytes are a new encoding, so they are decoded and compared as notation. C
        // comes from the other document and has a new id.
        QCOMPARE(detail::notation(*SummaryDocument::decode(*merged)), u"1=A 2=B *=C"_s);

        // Nothing added: the primary's very bytes, however they were spaced.
        QByteArray spaced = primary;
        // Extra white space is allowed around JSON separators. This works because the texts
        // contain no comma or colon that the replacement would alter.
        spaced.replace(",", " ,\n\t ").replace(":", " :  ");
        QVERIFY(SummaryDocument::decode(spaced));
        // The only block to add repeats A, so nothing changes. Encoding the document again would
        // lose the odd spacing, which is why the original bytes are expected.
        QCOMPARE(mergeDocumentData(spaced, detail::encoded(u"7=A"_s)), std::optional<QByteArray>(spaced));
    }

    void characters()
    {
        using namespace three_way_merge;
        // A flag and an accented letter are one character each.
        QCOMPARE(commonCharacterPrefixLength(u"ab🇫🇷x"_s, u"ab🇫🇷y"_s), 3);
        // The first unit is the same letter, but with its accent it is another character, so
        // nothing is shared.
        QCOMPARE(commonCharacterPrefixLength(u"e\u0301a"_s, u"e"_s), 0);
        QCOMPARE(commonCharacterPrefixLength(u"abc"_s, u"ab"_s), 2);
        QCOMPARE(commonCharacterPrefixLength(QString(), u"ab"_s), 0);

        DocBlock block;
        block.kind = DocBlock::Kind::footer;
        block.origin = 4;
        block.runs = {DocRun{.text = u"ab"_s}, DocRun{.text = u"🇫🇷c"_s, .bold = true}, DocRun{}, DocRun{.text = u"d"_s}};
        // Three characters are a, b and the flag. The first run disappears, the second shrinks to
        // a bold "c" and the empty run is dropped, so "c" and "d" remain.
        const std::optional<DocBlock> cut = droppingLeadingCharacters(block, 3);
        QVERIFY(cut);
        QCOMPARE(cut->plainText(), u"cd"_s);
        QCOMPARE(cut->runs.size(), size_t(2));
        QVERIFY(cut->runs[0].bold);
        // A remainder becomes a plain paragraph and loses its origin, but it keeps the id. A new
        // id is needed once the original block stands in the same document.
        QCOMPARE(cut->kind, DocBlock::Kind::text);
        QCOMPARE(cut->origin, std::nullopt);
        QCOMPARE(cut->id, block.id);
        QCOMPARE(droppingLeadingCharacters(block, 4)->plainText(), u"d"_s);
        // The block holds five characters: a, b, the flag, c and d. Dropping them all leaves no
        // text, and the result is no block at all, not an empty one.
        QVERIFY(!droppingLeadingCharacters(block, 5));
    }

    void alignment()
    {
        using namespace three_way_merge;
        const std::vector<QString> a{u"A"_s, u"B"_s, u"C"_s, u"A"_s, u"B"_s, u"B"_s, u"A"_s};
        const std::vector<QString> b{u"C"_s, u"B"_s, u"A"_s, u"B"_s, u"A"_s, u"C"_s};
        const auto pairs = commonSubsequence(a, b);
        // The longest common subsequence has four items, but there are several, such as B A B A
        // and C B B A. The test therefore checks the length and the properties of the pairs, not
        // one fixed answer.
        QCOMPARE(pairs.size(), size_t(4));
        for (size_t i = 0; i < pairs.size(); ++i) {
            QCOMPARE(a[size_t(pairs[i].first)], b[size_t(pairs[i].second)]);
            if (i > 0) {
                // Both indexes must grow strictly, so no item is paired twice and no two pairs
                // cross. A merge can then walk both lists from front to back.
                QVERIFY(pairs[i].first > pairs[i - 1].first);
                QVERIFY(pairs[i].second > pairs[i - 1].second);
            }
        }
        QCOMPARE(commonSubsequence({}, b).size(), size_t(0));
        QCOMPARE(commonSubsequence(a, a).size(), a.size());
        QCOMPARE(commonSubsequence({u"X"_s}, {u"Y"_s}).size(), size_t(0));
    }
};

PELKO_TEST(ThreeWayMergeTest)
#include "tst_three_way_merge.moc"

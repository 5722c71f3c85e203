/*
 * Tests how the notes of several chapters are joined into one editable document and taken apart
 * again. A chapter starts with an h2 block whose origin is a marker, -1'000'000 minus the chapter
 * number, and splitting looks for these markers. When some were deleted, a second way of splitting
 * places the borders with the help of the last known chapter contents. The later tests work on the
 * editor's flat text, where the marker is read from text attributes and used to refuse edits that
 * touch a heading.
 */
#include "core/app_language.h"
#include "model/document/block_origin.h"
#include "model/document/chained_notes.h"
#include "model/document/doc_markup.h"
#include "model/document/text_paragraph.h"
#include "support/test_registry.h"

#include <QTest>

using namespace pelko;
using namespace Qt::StringLiterals;
namespace CN = pelko::ChainedNotes;

namespace tst_chained_notes_detail {

DocBlock block(const QString &text, DocBlock::Kind kind = DocBlock::Kind::text)
{
    // Even an empty text gives the block one run, so it differs from a bare DocBlock, which the
    // trimming test also uses.
    DocBlock result;
    result.kind = kind;
    result.runs.push_back(DocRun{.text = text});
    return result;
}

SummaryDocument notes(std::vector<DocBlock> blocks)
{
    return SummaryDocument{.blocks = std::move(blocks)};
}

// Kind, origin and text of each block: "h2@-1000000:Week 1 | text:".
QString outlineOf(const std::vector<DocBlock> &blocks)
{
    // Ids, check marks and styles are not shown, so a test that depends on them has to compare
    // them separately.
    QStringList parts;
    for (const DocBlock &b : blocks)
        parts << b.kind.toRaw() + (b.origin ? u"@"_s + QString::number(*b.origin) : QString()) + u':' + b.plainText();
    return parts.join(u" | "_s);
}

std::vector<QUuid> ids(const std::vector<DocBlock> &blocks)
{
    std::vector<QUuid> result;
    for (const DocBlock &b : blocks)
        result.push_back(b.id);
    return result;
}

// The editor's text of a document, and the origin lookup over it as the editor supplies it.
struct EditorText {
    AttributedText storage;
    // The lookup captures this and reads storage on each call. A copied lookup would still point
    // into the source object, which is why copying is deleted; that also leaves the struct without
    // an implicit move.
    CN::OriginLookup originAt = [this](qsizetype index) { return blockOrigin(&storage, index); };

    explicit EditorText(const std::vector<DocBlock> &blocks) : storage(DocMarkup::shared().attributedString(blocks)) {}
    EditorText(const EditorText &) = delete;
    QString text() const { return storage.string(); }
};

// "Week one" (0..7, line break at 8), "ab" (9..10, 11), "Week two" (12..19, 20), "cd" (21..22).
std::vector<DocBlock> twoChapters()
{
    return {CN::headingBlock(0, u"Week one"_s), block(u"ab"_s), CN::headingBlock(1, u"Week two"_s), block(u"cd"_s)};
}

} // namespace

class ChainedNotesTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void headingMarkers_data()
    {
        QTest::addColumn<std::optional<qint64>>("origin");
        QTest::addColumn<std::optional<qint64>>("chapter");
        QTest::newRow("none") << std::optional<qint64>() << std::optional<qint64>();
        // One above the first marker, so it is an ordinary origin.
        QTest::newRow("ordinary") << std::optional<qint64>(-999'999) << std::optional<qint64>();
        QTest::newRow("chapter 0") << std::optional<qint64>(-1'000'000) << std::optional<qint64>(0);
        QTest::newRow("chapter 3") << std::optional<qint64>(-1'000'003) << std::optional<qint64>(3);
        // The chapter is -1'000'000 minus the origin. For the lowest value that is 2^63 -
        // 1'000'000, which equals max - 999'999 and still fits. Negating the origin first would
        // overflow.
        QTest::newRow("lowest") << std::optional<qint64>(std::numeric_limits<qint64>::min())
                                << std::optional<qint64>(std::numeric_limits<qint64>::max() - 999'999);
    }
    void headingMarkers()
    {
        QFETCH(std::optional<qint64>, origin);
        QFETCH(std::optional<qint64>, chapter);
        QCOMPARE(CN::chapterOfMarker(origin), chapter);
        // Both functions must agree on what a marker is: a value is a heading marker exactly when
        // it yields a chapter.
        QCOMPARE(CN::isHeadingMarker(origin), chapter.has_value());
    }

    void joinsParts()
    {
        // One empty text paragraph is no notes; an absent document is none either.
        const SummaryDocument joined =
            CN::joinedDocument({{u"A"_s, tst_chained_notes_detail::notes({tst_chained_notes_detail::block(QString())})}, {u"B"_s, std::nullopt}});
        // Both parts come out alike, as a heading followed by one empty text paragraph, so there
        // is a place to type under each heading.
        QCOMPARE(tst_chained_notes_detail::outlineOf(joined.blocks), u"h2@-1000000:A | text: | h2@-1000001:B | text:"_s);
        QCOMPARE(joined.version, 1);
        QVERIFY(joined.feedback.empty());
        // Index 2 is the heading of B, after the heading of A and its empty paragraph.
        const DocBlock &heading = joined.blocks[2];
        QCOMPARE(heading.runs.size(), size_t(1));
        QCOMPARE(heading.runs[0], DocRun{.text = u"B"_s});
        QVERIFY(!heading.checked && heading.level == 0 && !heading.style && !heading.spacing);
    }

    void separatesChapters_data()
    {
        QTest::addColumn<SummaryDocument>("first");
        QTest::addColumn<QString>("outline");
        // An empty text paragraph has to stand before the next heading. The bullet is empty too
        // but is not a text paragraph, so a separator is added after it.
        QTest::newRow("ends in a bullet") << tst_chained_notes_detail::notes({tst_chained_notes_detail::block(u"x"_s), tst_chained_notes_detail::block(QString(), DocBlock::Kind::bullet)})
                                          << u"h2@-1000000:A | text:x | bullet: | text: | h2@-1000001:B | text:y"_s;
        // The part already ends in an empty text paragraph, which serves as the separator; a
        // second one must not appear.
        QTest::newRow("ends in an empty paragraph") << tst_chained_notes_detail::notes({tst_chained_notes_detail::block(u"x"_s), tst_chained_notes_detail::block(QString())})
                                                    << u"h2@-1000000:A | text:x | text: | h2@-1000001:B | text:y"_s;
        // A single empty heading block counts as no notes and is replaced by an empty text
        // paragraph, so the h1 does not show up in the outline.
        QTest::newRow("lone empty h1 is no notes") << tst_chained_notes_detail::notes({tst_chained_notes_detail::block(QString(), DocBlock::Kind::h1)})
                                                   << u"h2@-1000000:A | text: | h2@-1000001:B | text:y"_s;
        // A bullet means something even when empty, so it stays and gets a separator after it.
        QTest::newRow("lone empty bullet is kept") << tst_chained_notes_detail::notes({tst_chained_notes_detail::block(QString(), DocBlock::Kind::bullet)})
                                                   << u"h2@-1000000:A | bullet: | text: | h2@-1000001:B | text:y"_s;
        QTest::newRow("no blocks") << tst_chained_notes_detail::notes({}) << u"h2@-1000000:A | text: | h2@-1000001:B | text:y"_s;
    }
    void separatesChapters()
    {
        QFETCH(SummaryDocument, first);
        QFETCH(QString, outline);
        // The second part ends the document, and nothing is added after its last block.
        const SummaryDocument joined = CN::joinedDocument({{u"A"_s, first}, {u"B"_s, tst_chained_notes_detail::notes({tst_chained_notes_detail::block(u"y"_s)})}});
        QCOMPARE(tst_chained_notes_detail::outlineOf(joined.blocks), outline);
    }

    void joinClearsCopiedHeadingMarkers()
    {
        DocBlock stray = tst_chained_notes_detail::block(u"old heading"_s, DocBlock::Kind::h2);
        // This is the marker of chapter 4, as left on a heading that was copied out of a joined
        // document. Joining must clear it, so that the markers in the result are those of the
        // headings it wrote itself. The ordinary origin 7 below is kept.
        stray.origin = -1'000'004;
        DocBlock ordinary = tst_chained_notes_detail::block(u"p"_s);
        ordinary.origin = 7;
        const SummaryDocument joined = CN::joinedDocument({{u"A"_s, tst_chained_notes_detail::notes({stray, ordinary})}});
        QCOMPARE(tst_chained_notes_detail::outlineOf(joined.blocks), u"h2@-1000000:A | h2:old heading | text@7:p"_s);
        // Clearing the marker must not make a new block: the id stays the same.
        QCOMPARE(joined.blocks[1].id, stray.id);
    }

    void splitGivesBackEachPartWithItsIds()
    {
        // The part ends in a to-do, so that joining has to add a separator after it.
        const std::vector<DocBlock> first{tst_chained_notes_detail::block(u"a1"_s), tst_chained_notes_detail::block(QString(), DocBlock::Kind::todo)};
        const std::vector<DocBlock> second{tst_chained_notes_detail::block(u"b1"_s, DocBlock::Kind::bullet), tst_chained_notes_detail::block(u"b2"_s)};
        const SummaryDocument joined = CN::joinedDocument({{u"A"_s, tst_chained_notes_detail::notes(first)}, {u"B"_s, tst_chained_notes_detail::notes(second)}});
        const auto chapters = CN::split(joined.blocks, 2);
        QVERIFY(chapters);
        QCOMPARE(chapters->size(), size_t(2));
        // The separator the join put after the to-do comes back as part of chapter 0.
        QCOMPARE(tst_chained_notes_detail::outlineOf((*chapters)[0]), u"text:a1 | todo: | text:"_s);
        // Three blocks come back for the two that went in. The separator was made by the join and
        // its id is not known here, so the first two ids are compared.
        const std::vector<QUuid> firstIds = tst_chained_notes_detail::ids((*chapters)[0]);
        QCOMPARE(std::vector<QUuid>(firstIds.begin(), firstIds.begin() + 2), tst_chained_notes_detail::ids(first));
        // The last chapter gets no separator, so here the blocks as a whole must be equal.
        QCOMPARE((*chapters)[1], second);
    }

    void splitCases_data()
    {
        QTest::addColumn<std::vector<DocBlock>>("blocks");
        // An empty chapter gives an empty outline, so a string ending in " || " means that the
        // last chapter has no blocks.
        QTest::addColumn<QString>("chapters"); // chapter outlines joined by " || ", or "none"

        const DocBlock h0 = CN::headingBlock(0, u"A"_s);
        const DocBlock h1 = CN::headingBlock(1, u"B"_s);
        const DocBlock h2 = CN::headingBlock(2, u"C"_s);
        // The count asks for two chapters but one heading is missing. Split then gives no result
        // instead of guessing a border; that is left to splitRestoringHeadings.
        QTest::newRow("heading of chapter 1 deleted") << std::vector<DocBlock>{h0, tst_chained_notes_detail::block(u"x"_s), tst_chained_notes_detail::block(u"y"_s)}
                                                      << u"none"_s;
        QTest::newRow("heading of chapter 0 deleted") << std::vector<DocBlock>{tst_chained_notes_detail::block(u"x"_s), h1, tst_chained_notes_detail::block(u"y"_s)}
                                                      << u"none"_s;
        // Both headings are there, but chapter 1 comes before chapter 0, and split does not
        // reorder them.
        QTest::newRow("headings swapped") << std::vector<DocBlock>{h1, tst_chained_notes_detail::block(u"x"_s), h0, tst_chained_notes_detail::block(u"y"_s)}
                                          << u"none"_s;
        // Text above heading 0 has no chapter of its own and goes to the start of chapter 0.
        QTest::newRow("text above the first heading") << std::vector<DocBlock>{tst_chained_notes_detail::block(u"top"_s), h0, tst_chained_notes_detail::block(u"x"_s), h1}
                                                      << u"text:top | text:x || "_s;
        // The first heading 0 marks the border. The second copy is demoted to a text paragraph
        // without a marker and stays where it was pasted.
        QTest::newRow("pasted copy of heading 0 in chapter 1")
            << std::vector<DocBlock>{h0, tst_chained_notes_detail::block(u"x"_s), h1, CN::headingBlock(0, u"A"_s), tst_chained_notes_detail::block(u"y"_s)}
            << u"text:x || text:A | text:y"_s;
        // With a count of 2 the valid chapters are 0 and 1, so the marker of chapter 2 is treated
        // like a stray copy and ends up as text in chapter 1.
        QTest::newRow("heading beyond the count") << std::vector<DocBlock>{h0, tst_chained_notes_detail::block(u"x"_s), h1, h2}
                                                  << u"text:x || text:C"_s;
        QTest::newRow("a heading marker on a bullet stays a bullet")
            << std::vector<DocBlock>{h0, [] {
                   DocBlock b = tst_chained_notes_detail::block(u"x"_s, DocBlock::Kind::bullet);
                   // The marker alone does not make the bullet a border or turn it into text. It
                   // keeps its kind and loses the marker, as the outline without "@" shows.
                   b.origin = -1'000'000;
                   return b;
               }(), h1}
            << u"bullet:x || "_s;
    }
    void splitCases()
    {
        QFETCH(std::vector<DocBlock>, blocks);
        QFETCH(QString, chapters);
        const auto result = CN::split(blocks, 2);
        // No result is different from a result with empty chapters, so it has its own word in the
        // table.
        if (chapters == u"none") {
            QVERIFY(!result);
            return;
        }
        QVERIFY(result);
        QStringList outlines;
        for (const auto &chapter : *result)
            outlines << tst_chained_notes_detail::outlineOf(chapter);
        QCOMPARE(outlines.join(u" || "_s), chapters);
    }

    void restoresMissingHeadings_data()
    {
        QTest::addColumn<std::vector<DocBlock>>("blocks");
        QTest::addColumn<QString>("chapters");

        const DocBlock h0 = CN::headingBlock(0, u"A"_s);
        const DocBlock h1 = CN::headingBlock(1, u"B"_s);
        const DocBlock h2 = CN::headingBlock(2, u"C"_s);
        // What the chapters held when the document was built: a1 a2 | b1 b2 | c1.
        QTest::newRow("intact: as split") << std::vector<DocBlock>{tst_chained_notes_detail::block(u"top"_s), h0, tst_chained_notes_detail::block(u"a1"_s), h1, h2}
                                          << u"text:top | text:a1 ||  || "_s;
        // Heading 1 is missing, so the border must be found between h0 and h2. "a2 edited" still
        // counts as a2 and "edited b1" as b1, which puts the border between them. The blank
        // paragraph in the gap stays with chapter 0, and "new" stays between the two paragraphs of
        // chapter 1.
        QTest::newRow("heading 1 gone, edits recognised")
            << std::vector<DocBlock>{h0, tst_chained_notes_detail::block(u"a1"_s), tst_chained_notes_detail::block(u"a2 edited"_s), tst_chained_notes_detail::block(QString()),
                                     tst_chained_notes_detail::block(u"edited b1"_s), tst_chained_notes_detail::block(u"new"_s), tst_chained_notes_detail::block(u"b2"_s), h2, tst_chained_notes_detail::block(u"c1"_s)}
            << u"text:a1 | text:a2 edited | text: || text:edited b1 | text:new | text:b2 || text:c1"_s;
        // "x" resembles nothing that was known, and after the last recognised paragraph of chapter
        // 0 it goes to the chapter whose heading is missing. The blank paragraph before it stays
        // behind in chapter 0.
        QTest::newRow("heading 1 gone, new text goes to chapter 1")
            << std::vector<DocBlock>{h0, tst_chained_notes_detail::block(u"a1"_s), tst_chained_notes_detail::block(QString()), tst_chained_notes_detail::block(u"x"_s), h2}
            << u"text:a1 | text: || text:x || "_s;
        // Chapter 0 needs no search: whatever stands before heading 1 belongs to it.
        QTest::newRow("heading 0 gone") << std::vector<DocBlock>{tst_chained_notes_detail::block(u"a1"_s), h1, tst_chained_notes_detail::block(u"b1"_s), h2}
                                        << u"text:a1 || text:b1 || "_s;
        // With no marker left, a1, b2 and c1 are recognised by their text and fix the three
        // chapters. "new" lies between a1 and b2 and goes to the later of the two chapters.
        QTest::newRow("all headings gone")
            << std::vector<DocBlock>{tst_chained_notes_detail::block(u"a1"_s), tst_chained_notes_detail::block(u"new"_s), tst_chained_notes_detail::block(u"b2"_s), tst_chained_notes_detail::block(u"c1"_s)}
            << u"text:a1 || text:new | text:b2 || text:c1"_s;
        // The copy of heading 0 turns into the text "A". It is unknown text between a1 and c1, so
        // it joins c1 in chapter 2, and chapter 1 is left empty.
        QTest::newRow("two headings gone, stray copy demoted")
            << std::vector<DocBlock>{h0, tst_chained_notes_detail::block(u"a1"_s), CN::headingBlock(0, u"A"_s), tst_chained_notes_detail::block(u"c1"_s)}
            << u"text:a1 ||  || text:A | text:c1"_s;
        // Chapter 2 cannot begin before chapter 1, so the first "C" becomes text and the second
        // one, after h1, marks the border. b1 stays in chapter 0 although it once belonged to
        // chapter 1, because a heading that is present outweighs the known text.
        QTest::newRow("a later heading is not taken before an earlier one")
            << std::vector<DocBlock>{tst_chained_notes_detail::block(u"a1"_s), CN::headingBlock(2, u"C"_s), tst_chained_notes_detail::block(u"b1"_s), h1, tst_chained_notes_detail::block(u"b2"_s),
                                     h2, tst_chained_notes_detail::block(u"c1"_s)}
            << u"text:a1 | text:C | text:b1 || text:b2 || text:c1"_s;
    }
    void restoresMissingHeadings()
    {
        QFETCH(std::vector<DocBlock>, blocks);
        QFETCH(QString, chapters);
        // There is no separate count as in split: the three entries here also say that three
        // chapters must come back, even if some are empty.
        const std::vector<std::vector<DocBlock>> lastKnown{
            {tst_chained_notes_detail::block(u"a1"_s), tst_chained_notes_detail::block(u"a2"_s)}, {tst_chained_notes_detail::block(u"b1"_s), tst_chained_notes_detail::block(u"b2"_s)}, {tst_chained_notes_detail::block(u"c1"_s)}};
        const std::vector<std::vector<DocBlock>> result = CN::splitRestoringHeadings(blocks, lastKnown);
        QStringList outlines;
        for (const auto &chapter : result)
            outlines << tst_chained_notes_detail::outlineOf(chapter);
        QCOMPARE(outlines.join(u" || "_s), chapters);
        // Nothing of the user's is left out, and the blocks keep their ids.
        qsizetype contentBlocks = 0;
        // Each block in the result must have an id from the input, so restoring may not add
        // separators or new blocks.
        for (const auto &chapter : result) {
            contentBlocks += qsizetype(chapter.size());
            for (const DocBlock &b : chapter)
                QVERIFY(std::ranges::any_of(blocks, [&](const DocBlock &x) { return x.id == b.id; }));
        }
        // Counts the input blocks that are in none of the chapters, which are the headings used as
        // borders.
        const auto headings = std::ranges::count_if(blocks, [&](const DocBlock &b) {
            return std::ranges::none_of(result, [&](const auto &chapter) {
                return std::ranges::any_of(chapter, [&](const DocBlock &x) { return x.id == b.id; });
            });
        });
        // A block put into two chapters would make this sum too large. In the last row, a1, C, b1,
        // b2 and c1 are content and h1 and the second h2 are borders: 5 + 2 = 7 blocks.
        QCOMPARE(contentBlocks + headings, qsizetype(blocks.size()));
        // There are three chapters, so at most three headings can be used up as borders; demoted
        // copies have to be among the content.
        QVERIFY(headings <= 3);
    }

    void trimsTrailingBlankText_data()
    {
        QTest::addColumn<std::vector<DocBlock>>("blocks");
        QTest::addColumn<QString>("trimmed");
        QTest::newRow("empty list") << std::vector<DocBlock>{} << QString();
        // Spaces, tabs, the ideographic space U+3000 and the line separator U+2028 all count as
        // blank, and so does a block without runs.
        QTest::newRow("blank text paragraphs")
            << std::vector<DocBlock>{tst_chained_notes_detail::block(u"a"_s), tst_chained_notes_detail::block(QString()), tst_chained_notes_detail::block(u" \t\u3000\u2028"_s), DocBlock{}}
            << u"text:a"_s;
        // Trimming works back from the end: the empty paragraph goes, then the bullet stops it,
        // since blank text paragraphs are removed but other kinds are not.
        QTest::newRow("an empty bullet stops it")
            << std::vector<DocBlock>{tst_chained_notes_detail::block(u"a"_s), tst_chained_notes_detail::block(QString(), DocBlock::Kind::bullet), tst_chained_notes_detail::block(QString())}
            << u"text:a | bullet:"_s;
        // Nothing protects the first block, so the list may become empty.
        QTest::newRow("all blank") << std::vector<DocBlock>{tst_chained_notes_detail::block(u" "_s), tst_chained_notes_detail::block(QString())} << QString();
    }
    void trimsTrailingBlankText()
    {
        QFETCH(std::vector<DocBlock>, blocks);
        QFETCH(QString, trimmed);
        QCOMPARE(tst_chained_notes_detail::outlineOf(CN::trimmingTrailingBlank(blocks)), trimmed);
    }

    void comparesContent()
    {
        const std::vector<DocBlock> a{tst_chained_notes_detail::block(u"x"_s), tst_chained_notes_detail::block(u"y"_s, DocBlock::Kind::todo)};
        std::vector<DocBlock> b = a;
        // New ids and origins must not count as a change of content, though every block now
        // differs in both.
        for (DocBlock &x : b) {
            x.id = QUuid::createUuid();
            x.origin = 3;
        }
        QVERIFY(CN::sameContent(a, b));
        QVERIFY(CN::sameContent({}, {}));
        // A list that is merely the beginning of the other is not equal to it.
        QVERIFY(!CN::sameContent(a, {a.front()}));
        b[1].checked = true;
        QVERIFY(!CN::sameContent(a, b));
        // Starts again from an equal copy, so that each comparison below depends on one changed
        // field.
        b = a;
        // An explicit false must count as different from the value a fresh run holds, and likewise
        // the spacing of 0 below.
        b[0].runs[0].unbold = false;
        QVERIFY(!CN::sameContent(a, b));
        b = a;
        b[0].spacing = 0;
        QVERIFY(!CN::sameContent(a, b));
    }

    void findsParagraphs_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("index");
        QTest::addColumn<int>("start");
        // The end is exclusive and takes in the paragraph separator: in "ab\ncd" the first
        // paragraph runs from 0 to 3, with the line feed at 2.
        QTest::addColumn<int>("end");
        QTest::newRow("first") << u"ab\ncd"_s << 1 << 0 << 3;
        QTest::newRow("on the line feed") << u"ab\ncd"_s << 2 << 0 << 3;
        QTest::newRow("last, no separator") << u"ab\ncd"_s << 4 << 3 << 5;
        // Carriage return and line feed form one separator. Index 3 is the line feed, and it still
        // belongs to the paragraph that starts at 0.
        QTest::newRow("carriage return and line feed") << u"ab\r\ncd"_s << 3 << 0 << 4;
        // U+2028 at index 1 breaks a line inside the paragraph, while U+2029 at index 3 ends it,
        // hence the end at 4.
        QTest::newRow("line separator ends nothing") << u"a\u2028b\u2029c"_s << 2 << 0 << 4;
        // Index 2 is the second line feed, which is a whole paragraph of length 1 by itself.
        QTest::newRow("empty paragraph") << u"a\n\nb"_s << 2 << 2 << 3;
    }
    void findsParagraphs()
    {
        QFETCH(QString, text);
        QFETCH(int, index);
        QFETCH(int, start);
        QFETCH(int, end);
        const TextParagraph paragraph = TextParagraph::containing(text, index);
        QCOMPARE(paragraph.start, start);
        QCOMPARE(paragraph.end, end);
    }

    void readsOriginsFromEditorText()
    {
        const tst_chained_notes_detail::EditorText editor(tst_chained_notes_detail::twoChapters());
        QCOMPARE(editor.text(), u"Week one\nab\nWeek two\ncd"_s);
        QCOMPARE(editor.originAt(0), std::optional<qint64>(-1'000'000));
        QCOMPARE(editor.originAt(8), std::optional<qint64>(-1'000'000)); // the heading's own line break
        QCOMPARE(editor.originAt(9), std::optional<qint64>());
        QCOMPARE(editor.originAt(12), std::optional<qint64>(-1'000'001));
        // One past the last character there is nothing to read an origin from; the lookup must
        // give nothing instead of failing.
        QCOMPARE(editor.originAt(editor.text().size()), std::optional<qint64>());
        QCOMPARE(blockOrigin(nullptr, 0), std::optional<qint64>());
        // The fourth field of the block's attribute string holds the origin. A value that is not
        // such a string, like the number below, gives no block info.
        QCOMPARE(blockInfo(u"h2|0|0|-1000001|-|0"_s)->origin, std::optional<qint64>(-1'000'001));
        QVERIFY(!blockInfo(QVariant(42)));
    }

    void guardsHeadingsAgainstEdits_data()
    {
        QTest::addColumn<int>("location");
        QTest::addColumn<int>("length");
        QTest::addColumn<bool>("refused");
        QTest::newRow("caret at the start of a heading") << 12 << 0 << true;
        QTest::newRow("caret inside a heading") << 15 << 0 << true;
        // Position 20 is before the heading's line break, so typing there would still lengthen the
        // heading. At 21 the caret is already in the next paragraph.
        QTest::newRow("caret at the end of a heading") << 20 << 0 << true;
        QTest::newRow("caret at the start of the next paragraph") << 21 << 0 << false;
        QTest::newRow("caret in body text") << 10 << 0 << false;
        QTest::newRow("caret at the start of the text") << 0 << 0 << true;
        // Without the line break at 11, "ab" and "Week two" would become one paragraph, so the
        // edit is refused although that character belongs to body text.
        QTest::newRow("deleting the line break before a heading") << 11 << 1 << true;
        // Removing the break at 20 would pull "cd" up into the heading.
        QTest::newRow("deleting a heading's line break") << 20 << 1 << true;
        QTest::newRow("replacing body text") << 9 << 2 << false;
        QTest::newRow("replacing the text after a heading") << 21 << 2 << false;
        // The selection covers 10, 11 and 12, and 12 is the first letter of "Week two".
        QTest::newRow("selection reaching into a heading") << 10 << 3 << true;
        // The selection runs from 9 to the end of the text at 23 and takes the whole second
        // heading with it.
        QTest::newRow("selection over a whole chapter") << 9 << 14 << true;
        // The text has 23 characters, so position 30 touches no heading and is not refused.
        QTest::newRow("caret past the end") << 30 << 0 << false;
    }
    void guardsHeadingsAgainstEdits()
    {
        QFETCH(int, location);
        QFETCH(int, length);
        QFETCH(bool, refused);
        const tst_chained_notes_detail::EditorText editor(tst_chained_notes_detail::twoChapters());
        QCOMPARE(CN::editTouchesHeading({location, length}, editor.text(), editor.originAt), refused);
    }

    void findsHeadingParagraph()
    {
        const tst_chained_notes_detail::EditorText editor(tst_chained_notes_detail::twoChapters());
        using Range = std::optional<CN::TextRange>;
        // A range is start and length: "Week two" has 8 characters and its line break makes 9. The
        // caret at 20, before that break, must find the same range.
        QCOMPARE(CN::headingParagraph(12, editor.text(), editor.originAt), Range(CN::TextRange{12, 9}));
        QCOMPARE(CN::headingParagraph(20, editor.text(), editor.originAt), Range(CN::TextRange{12, 9}));
        QCOMPARE(CN::headingParagraph(21, editor.text(), editor.originAt), Range());
        QCOMPARE(CN::headingParagraph(10, editor.text(), editor.originAt), Range());
        QCOMPARE(CN::headingParagraph(99, editor.text(), editor.originAt), Range());
        // The lookup still reports a heading at 0, but the text handed in is empty, so there is no
        // paragraph to return.
        QCOMPARE(CN::headingParagraph(0, QString(), editor.originAt), Range());
        // A heading as the last paragraph: its end is the end of the text.
        const tst_chained_notes_detail::EditorText last({CN::headingBlock(0, u"A"_s), tst_chained_notes_detail::block(u"x"_s), CN::headingBlock(1, u"B"_s)});
        // The text is "A\nx\nB" with 5 characters. Index 5 is past the last one, where no origin
        // can be read, yet the caret there still belongs to the heading at 4. Without a line break
        // its length is 1.
        QCOMPARE(CN::headingParagraph(5, last.text(), last.originAt), Range(CN::TextRange{4, 1}));
    }

    void findsStrayHeadings()
    {
        std::vector<DocBlock> blocks = tst_chained_notes_detail::twoChapters();
        blocks.insert(blocks.begin() + 3, CN::headingBlock(0, u"Week one"_s)); // pasted into chapter 1
        const tst_chained_notes_detail::EditorText editor(blocks);
        const std::vector<CN::TextRange> stray = CN::strayHeadingRanges(editor.text(), editor.originAt);
        // The pasted copy follows "Week two" and its break, so it starts at 21 and is 9 long. The
        // first "Week one" at 0 is the real heading and is not listed.
        QCOMPARE(stray, (std::vector<CN::TextRange>{{21, 9}}));
        // Inside a stray range the marker is hidden; outside it, as on the next line, the lookup's
        // answer passes through unchanged.
        QCOMPARE(CN::origin(21, stray, editor.originAt), std::optional<qint64>());
        QCOMPARE(CN::origin(12, stray, editor.originAt), std::optional<qint64>(-1'000'001));
        // Without protection the stray copy accepts typing.
        const CN::OriginLookup unprotected = [&](qsizetype i) { return CN::origin(i, stray, editor.originAt); };
        // Position 25 is inside the pasted copy. The plain lookup would report a heading there and
        // the edit would be refused, so the guard has to be given the lookup that hides stray
        // markers.
        QVERIFY(!CN::editTouchesHeading({25, 0}, editor.text(), unprotected));
        QVERIFY(CN::strayHeadingRanges(QString(), editor.originAt).empty());
    }

    void formatsChapterDates()
    {
        const Date createdAt = Date::fromDateTime(QDateTime(QDate(2024, 3, 5), QTime(12, 0)));
        // chapterDate is given no language and uses the one applied last, so each comparison needs
        // its own applyLive before it. The language changes the order of day and month as well as
        // the words.
        AppLanguage::applyLive(AppLanguage::en);
        QCOMPARE(CN::chapterDate(createdAt), u"Mar 5"_s);
        AppLanguage::applyLive(AppLanguage::zhHans);
        QCOMPARE(CN::chapterDate(createdAt), u"3月5日"_s);
        AppLanguage::applyLive(AppLanguage::fr);
        QCOMPARE(CN::chapterDate(createdAt), u"5 mars"_s);
    }
};

PELKO_TEST(ChainedNotesTest)
#include "tst_chained_notes.moc"

/*
 * Exercises moving whole paragraphs in the editor, from the text carried by a drag, through
 * dragging the handle, to the edited document. A test builds a MoveView around a document, asks it
 * for a paragraph's range and a drop point, performs the move, then compares text, block kinds,
 * selection, undo steps and snackbar. The snackbar centre and the app language are shared between
 * tests, so init and cleanup set and reset them around each one. The expected labels are
 * Simplified Chinese because init selects that language.
 */
#include "support/test_registry.h"
#include "core/app_language.h"
#include "core/snackbar_center.h"
#include "ui/editor/block_move_fixture.h"

using namespace Qt::StringLiterals;

namespace pelko {
namespace doc_block_move_test {
using namespace editor_test;
using MoveView = editor_test::MoveView<>;
} // namespace doc_block_move_test

namespace move_test = doc_block_move_test;

class DocBlockMoveTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init() { AppLanguage::applyLive(AppLanguage::zhHans); }
    void cleanup()
    {
        // The centre is a shared object, so a toast left by one test would still be current in the
        // next. Its id is passed when there is one, and an empty optional otherwise.
        SnackbarCenter::shared().dismiss(SnackbarCenter::shared().current() ? SnackbarCenter::shared().current()->id
                                                                            : std::optional<QUuid>());
        AppLanguage::resetForTesting();
    }

    void blockDragText_data()
    {
        // A location of -1 marks text the parser must refuse; the other rows hold the numbers
        // expected back.
        QTest::addColumn<QString>("text");
        QTest::addColumn<qsizetype>("location");
        QTest::addColumn<qsizetype>("length");
        QTest::newRow("two numbers") << u"120,45"_s << qsizetype(120) << qsizetype(45);
        QTest::newRow("zero length") << u"0,0"_s << qsizetype(0) << qsizetype(0);
        // The refused forms cover a wrong count of numbers, a missing side, letters, a minus sign,
        // a leading space, a fraction, and twenty digits, which overflow a 64-bit qsizetype.
        for (const QString &bad : {u""_s, u"120"_s, u"120,45,3"_s, u"a,45"_s, u"120,"_s, u",45"_s, u"-1,4"_s,
                                   u" 1,4"_s, u"1,4.5"_s, u"99999999999999999999,1"_s})
            QTest::newRow(qPrintable(u"bad: "_s + bad)) << bad << qsizetype(-1) << qsizetype(-1);
    }

    void blockDragText()
    {
        QFETCH(QString, text);
        QFETCH(qsizetype, location);
        QFETCH(qsizetype, length);
        const std::optional<TextRange> range = DocTextView::parseBlockDragText(text);
        // The sign of the expected location doubles as the expected outcome. Ranges that parse are
        // also written back, so "120,45" has to survive the round trip unchanged.
        QCOMPARE(range.has_value(), location >= 0);
        if (range) {
            QCOMPARE(range->location, location);
            QCOMPARE(range->length, length);
            QCOMPARE(DocTextView::blockDragText(*range), text);
        }
    }

    void moveBelowTheNextParagraph()
    {
        move_test::MoveView shown(move_test::threeBlocks());
        DocTextView &view = shown.view;
        const QString before = move_test::blocksOf(view);
        // The source is Alpha's range and the target a point at Beta's lower side, so Alpha should
        // land between Beta and Gamma.
        QVERIFY(view.moveBlocksAnnounced(shown.paragraph(0), shown.around(1, true)));
        QCOMPARE(view.plainString(), u"Beta\nAlpha\nGamma"_s);
        QCOMPARE(view.textCursor().selectedText(), u"Alpha"_s);
        // The kind has to travel with its text: Alpha was the h1 at index 0 and is still the h1 at
        // index 1, while Beta stays plain text.
        QCOMPARE(view.currentDocument().blocks[1].kind, DocBlock::Kind::h1);
        QCOMPARE(view.currentDocument().blocks[0].kind, DocBlock::Kind::text);
        QCOMPARE(view.undoActionName(), u"移动段落"_s);
        QVERIFY(shown.host.selectionChanges > 0);

        const auto &toast = SnackbarCenter::shared().current();
        QVERIFY(toast);
        QCOMPARE(toast->message, u"已移动段落"_s);
        QVERIFY(toast->undo);
        // Undoing through the snackbar must restore text and kinds in one go. The empty action
        // name afterwards shows that the move was a single undo step with nothing left behind it.
        SnackbarCenter::shared().undo();
        QCOMPARE(move_test::blocksOf(view), before);
        QVERIFY(view.undoActionName().isEmpty());
    }

    void handleClicksSelectAndDragsMove()
    {
        move_test::MoveView shown(move_test::threeBlocks());
        DocTextView &view = shown.view;
        // With a fixed size of 20 by 24, the point (10, 12) used below is the handle's centre.
        view.handle()->resize(20, 24);
        // No drag points means press and release on the spot, which selects the handle's
        // paragraph.
        move_test::dragHandle(shown, 1, {});
        QCOMPARE(view.textCursor().selectedText(), u"Beta"_s);

        // Under three points of movement it is still a click.
        const QPointF handleCentre =
            QPointF(view.viewport()->mapFromGlobal(view.handle()->mapToGlobal(QPoint(10, 12))));
        move_test::dragHandle(shown, 0, {handleCentre + QPointF(2, 0)});
        QCOMPARE(view.textCursor().selectedText(), u"Alpha"_s);
        QCOMPARE(view.plainString(), u"Alpha\nBeta\nGamma"_s);

        // The first point is still over Alpha itself; only the last one, below Beta, decides where
        // the paragraph lands.
        move_test::dragHandle(shown, 0, {shown.around(0, true), shown.around(1, true)});
        QCOMPARE(view.plainString(), u"Beta\nAlpha\nGamma"_s);
        QCOMPARE(view.textCursor().selectedText(), u"Alpha"_s);
        QCOMPARE(view.undoActionName(), u"移动段落"_s);
        QCOMPARE(SnackbarCenter::shared().current()->message, u"已移动段落"_s);
    }

    void selectedBlocksTravelTogether()
    {
        move_test::MoveView shown(move_test::threeBlocks());
        DocTextView &view = shown.view;
        QTextCursor selection(view.document());
        selection.setPosition(2);
        selection.setPosition(8, QTextCursor::KeepAnchor); // "pha\nBe"
        view.setTextCursor(selection);
        // Alpha fills positions 0 to 4, its break is 5 and Beta fills 6 to 9. The selection from 2
        // to 8 touches both, so dragging Beta's grip takes both paragraphs in full: location 0,
        // length 5 + 1 + 4 = 10, without the break after Beta.
        const TextRange source = BlockHandleView::dragSource(view, shown.paragraph(1));
        QCOMPARE(source.location, 0);
        QCOMPARE(source.length, 10); // "Alpha\nBeta"
        // A selection elsewhere leaves the grip's paragraph alone.
        QCOMPARE(BlockHandleView::dragSource(view, shown.paragraph(2)).location, shown.paragraph(2).location);
        QCOMPARE(BlockHandleView::dragSource(view, shown.paragraph(2)).length, 5);
    }

    void movesAtTheEdgesOfTheText_data()
    {
        // Gamma, the last paragraph, has no break after it. Moving it up, or moving another
        // paragraph behind it, therefore needs a break in a new place; a slip there would join two
        // paragraphs or leave an empty one. The kinds column lists the block kinds in their order
        // after the move.
        QTest::addColumn<int>("paragraph");
        QTest::addColumn<int>("onto");
        QTest::addColumn<bool>("below");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("kinds");
        QTest::newRow("last without final break to the top") << 2 << 0 << false << u"Gamma\nAlpha\nBeta"_s
                                                               << u"bullet h1 text"_s;
        QTest::newRow("first to the end") << 0 << 2 << true << u"Beta\nGamma\nAlpha"_s << u"text bullet h1"_s;
    }

    void movesAtTheEdgesOfTheText()
    {
        QFETCH(int, paragraph);
        QFETCH(int, onto);
        QFETCH(bool, below);
        QFETCH(QString, text);
        QFETCH(QString, kinds);
        move_test::MoveView shown(move_test::threeBlocks());
        DocTextView &view = shown.view;
        const QString before = move_test::blocksOf(view);
        // Read before the move, because afterwards the same block number belongs to another
        // paragraph.
        const QString moved = view.document()->findBlockByNumber(paragraph).text();
        QVERIFY(view.moveBlocks(shown.paragraph(paragraph), shown.around(onto, below)));
        // Well-formed paragraphs, each with its own kind.
        QCOMPARE(view.plainString(), text);
        QStringList seen;
        for (const DocBlock &block : view.currentDocument().blocks)
            seen.append(block.kind.toRaw());
        QCOMPARE(seen.join(u' '), kinds);
        QCOMPARE(view.textCursor().selectedText(), moved);
        view.undo();
        QCOMPARE(move_test::blocksOf(view), before);
    }

    void dropOntoTheSourceMovesNothing()
    {
        move_test::MoveView shown(move_test::threeBlocks());
        DocTextView &view = shown.view;
        SnackbarCenter::shared().dismiss(std::nullopt);
        const int undoSteps = view.document()->availableUndoSteps();
        // Below Beta and above Gamma are the same gap, the one Beta already borders, so both drops
        // must return false, add no undo step and show no toast.
        QVERIFY(!view.moveBlocksAnnounced(shown.paragraph(1), shown.around(1, true)));
        QVERIFY(!view.moveBlocksAnnounced(shown.paragraph(1), shown.around(2, false)));
        QCOMPARE(view.plainString(), u"Alpha\nBeta\nGamma"_s);
        QCOMPARE(view.document()->availableUndoSteps(), undoSteps);
        QVERIFY(!SnackbarCenter::shared().current());
    }

    void lockedChapterTitlesKeepTheText()
    {
        move_test::MoveView shown(editor_test::chainedDocument());
        DocTextView &view = shown.view;
        // With the lock on, paragraphs 0 and 2 of this document are chapter titles, and 1 and 3
        // are their bodies. Each refused move must leave the text exactly as it was.
        view.locksChapterTitles = true;
        const QString before = view.plainString();
        // Above the first chapter's title would put text before it.
        QVERIFY(!view.moveBlocks(shown.paragraph(3), shown.around(0, false)));
        QCOMPARE(view.plainString(), before);
        // Moving a chapter's title itself is refused at the removal.
        QVERIFY(!view.moveBlocks(shown.paragraph(2), shown.around(0, false)));
        QCOMPARE(view.plainString(), before);
        // Removing a chapter's only paragraph is refused too: it would leave the title without a body.
        QVERIFY(!view.moveBlocks(shown.paragraph(1), shown.around(3, true)));
        QCOMPARE(view.plainString(), before);
    }

    void lockedChapterTitlesAllowBodyMoves()
    {
        // Chapter one has two body paragraphs here, so taking alpha out still leaves gamma as its
        // body. A refusal can then only come from the place of insertion.
        move_test::MoveView shown(editor_test::documentOf(
            {ChainedNotes::headingBlock(0, u"Chapter one"_s), editor_test::paragraph(DocBlock::Kind::text, u"alpha"_s),
             editor_test::paragraph(DocBlock::Kind::text, u"gamma"_s), ChainedNotes::headingBlock(1, u"Chapter two"_s),
             editor_test::paragraph(DocBlock::Kind::text, u"beta"_s)}));
        DocTextView &view = shown.view;
        view.locksChapterTitles = true;
        const QString before = view.plainString();
        // Below gamma is the start of the next chapter's title: the insertion is refused, and nothing is lost.
        const int undoSteps = view.document()->availableUndoSteps();
        QVERIFY(!view.moveBlocks(shown.paragraph(1), shown.around(2, true)));
        QCOMPARE(view.plainString(), before);
        // A move both removes and inserts. An unchanged step count shows that the refused
        // insertion did not leave a removal behind in the undo history.
        QCOMPARE(view.document()->availableUndoSteps(), undoSteps);
        // Below beta is the end of the text, inside chapter two, so the paragraph may cross into
        // another chapter.
        QVERIFY(view.moveBlocks(shown.paragraph(1), shown.around(4, true)));
        QCOMPARE(view.plainString(), u"Chapter one\ngamma\nChapter two\nbeta\nalpha"_s);
    }
};

// The class has Q_OBJECT in a source file, so the moc output has to be included at the end, after
// the class is declared.
PELKO_TEST(DocBlockMoveTest)

} // namespace pelko

#include "tst_doc_block_move.moc"

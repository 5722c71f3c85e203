/*
 * Drives block dragging in DocTextView: the grip moved inside the view, the hand-over to a system
 * drag at its edge, and drops of block, export and rich-text data, with tests for the format
 * painter, zoom shortcuts and paragraph kinds beside them. Grip drags go through GripMouse, which
 * sends mouse events to a shown view; system drags end in DragOutView, which records the data
 * instead of running one. The usual text is Alpha, Beta and Gamma, at offsets 0, 6 and 11.
 * Language, zoom and snackbars are process-wide, so init and cleanup set them around each test.
 */
#include "support/test_registry.h"
#include "support/widget_snapshot.h"
#include "core/app_language.h"
#include "core/settings.h"
#include "core/snackbar_center.h"
#include "ui/editor/block_move_fixture.h"
#include "ui/editor/doc_zoom.h"
#include "ui/kit/kit_looks.h"

#include <QDrag>
#include <QEnterEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QScrollBar>

using namespace Qt::StringLiterals;

namespace pelko {
namespace doc_block_drag_test {

// A view whose system drag is not run but recorded; `onDrag` stands for what happens while it runs.
class DragOutView : public DocTextView
{
public:
    // Called while the drag counts as running, after the data has been copied out; a test can drop
    // the data back on the view from here.
    std::function<void(DragOutView &, const QMimeData &)> onDrag;
    std::optional<QStringList> formats;
    QByteArray blockText;
    QString plainText;
    QString html;
    bool draggingDuring = false;

protected:
    // Takes the place of QDrag::exec, which would hand control to the platform until a real mouse
    // release. The data belongs to the drag, so it is copied into the fields first.
    Qt::DropAction execBlockDrag(QDrag *drag) override
    {
        const QMimeData &data = *drag->mimeData();
        formats = data.formats();
        blockText = data.data(QString::fromLatin1(kBlockDragType));
        plainText = data.text();
        html = data.html();
        draggingDuring = blockDragging;
        if (onDrag)
            onDrag(*this, data);
        // Deleted from the event loop, since the caller may still use the drag after this returns.
        drag->deleteLater();
        // Reports an accepted copy, so the blocks have to stay where they are unless a drop on the
        // view itself has moved them.
        return Qt::CopyAction;
    }
};

using DragView = editor_test::MoveView<DragOutView>;

QMimeData *mimeOf(std::initializer_list<std::pair<QString, QByteArray>> entries)
{
    auto *data = new QMimeData;
    for (const auto &[format, bytes] : entries)
        data->setData(format, bytes);
    return data;
}

} // namespace doc_block_drag_test

namespace drag_test = doc_block_drag_test;

class DocBlockDragTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init() { AppLanguage::applyLive(AppLanguage::zhHans); }
    void cleanup()
    {
        SnackbarCenter::shared().dismiss(std::nullopt);
        Settings::standard().remove(u"notes.zoom"_s);
        AppLanguage::resetForTesting();
    }

    void handleDragShowsWhereTheBlocksLand()
    {
        editor_test::MoveView<> shown(editor_test::threeBlocks());
        DocTextView &view = shown.view;
        editor_test::GripMouse mouse(shown, 0);
        // Below the middle of Gamma means the gap after it, the end of the document.
        mouse.moveTo(shown.around(2, true));
        QVERIFY(view.isHandleDragging());
        // A QPointer turns null when the layer is deleted, which the check after the release
        // relies on.
        QPointer<QWidget> layer = view.blockDragLayer();
        QVERIFY(layer && layer->isVisible());
        const std::optional<QRectF> bar = view.dropIndicatorRect();
        QVERIFY(bar);
        const QRectF gamma = view.rectForCharacters(shown.paragraph(2));
        QCOMPARE(bar->height(), 3.0);
        // The bar is 3 high and centred 5 below Gamma's bottom edge, so it covers 3.5 to 6.5 under
        // the text.
        QCOMPARE(bar->center().y(), gamma.bottom() + 5);
        QCOMPARE(bar->left(), view.containerOrigin().x());

        // Over the source, or just below it (the gap it already fills), there is nowhere to go.
        mouse.moveTo(shown.around(0, true));
        QVERIFY(!view.dropIndicatorRect());
        // The upper half of Beta stands for the gap between Alpha and Beta, where Alpha already
        // ends.
        mouse.moveTo(shown.around(1, false));
        QVERIFY(!view.dropIndicatorRect());
        mouse.moveTo(shown.around(1, true));
        QVERIFY(view.dropIndicatorRect());
        mouse.release();
        QVERIFY(!layer);
        QVERIFY(!view.isHandleDragging());
        QCOMPARE(view.plainString(), u"Beta\nAlpha\nGamma"_s);
    }

    void handleDragScrollsNearTheEdges()
    {
        std::vector<DocBlock> blocks;
        for (int i = 0; i < 60; ++i)
            blocks.push_back(editor_test::paragraph(DocBlock::Kind::text, u"Paragraph "_s + QString::number(i)));
        editor_test::MoveView<> shown(editor_test::documentOf(blocks));
        DocTextView &view = shown.view;
        QVERIFY(view.verticalScrollBar()->maximum() > 0);
        view.verticalScrollBar()->setValue(0);
        editor_test::GripMouse mouse(shown, 1);
        mouse.moveTo(shown.around(3, true));
        const int before = view.verticalScrollBar()->value();
        // 20 below the viewport scrolls and stays a grip drag; the next test goes 60 above it and
        // gets a system drag.
        mouse.moveTo(QPointF(40, view.viewport()->height() + 20));
        QVERIFY(view.verticalScrollBar()->value() > before);
        QVERIFY(view.isHandleDragging());
        mouse.release();
    }

    void leavingTheViewStartsASystemDrag()
    {
        drag_test::DragView shown(editor_test::threeBlocks());
        drag_test::DragOutView &view = shown.view;
        // The first point starts the drag inside the view, the second takes it out over the top
        // edge.
        editor_test::dragHandle(shown, 2, {shown.around(1, true), QPointF(60, -60)});
        QVERIFY(view.formats);
        for (const QString &format : {u"text/html"_s, u"text/rtf"_s, u"text/plain"_s, u"dud.aved.izava.doc-block"_s})
            QVERIFY2(view.formats->contains(format), qPrintable(format));
        const TextRange gamma = shown.paragraph(2);
        // Location and length in decimal with a comma between, the form performDrop parses.
        QCOMPARE(view.blockText, QByteArray::number(gamma.location) + ',' + QByteArray::number(gamma.length));
        // The list marker travels as text.
        QCOMPARE(view.plainText, u"• Gamma"_s);
        QVERIFY(view.html.contains(u"Gamma"_s));
        QVERIFY(view.draggingDuring);
        QVERIFY(!view.blockDragging);
        QVERIFY(!view.isHandleDragging());
        // The dragged paragraph is left selected, without its bullet, which is not part of the
        // document's text.
        QCOMPARE(view.textCursor().selectedText(), u"Gamma"_s);
        // Dropped elsewhere, the blocks stay where they are.
        QCOMPARE(view.plainString(), u"Alpha\nBeta\nGamma"_s);
    }

    void aSystemDragDroppedBackMovesTheBlocks()
    {
        drag_test::DragView shown(editor_test::threeBlocks());
        drag_test::DragOutView &view = shown.view;
        QTextCursor selection(view.document());
        selection.setPosition(1);
        selection.setPosition(8, QTextCursor::KeepAnchor); // "lpha\nBe"
        view.setTextCursor(selection);
        const QPointF belowGamma = shown.around(2, true);
        bool droppedOnSelf = false;
        // Drops the data while the drag is still running, as happens when the pointer comes back
        // to the same view; droppedOnSelf is read here because it is cleared once the drag ends.
        view.onDrag = [&](drag_test::DragOutView &self, const QMimeData &data) {
            QVERIFY(self.performDrop(&data, true, belowGamma, nullptr));
            droppedOnSelf = self.droppedOnSelf;
        };
        // Paragraph 0 covers 0 to 6 and the selection 1 to 8, so the data names their union, 0
        // with length 8.
        view.beginBlockDragOut(shown.paragraph(0), QPointF(60, -60));
        // The selection that meets the paragraph travels with it.
        QCOMPARE(view.blockText, QByteArray("0,8"));
        QVERIFY(droppedOnSelf);
        QVERIFY(!view.droppedOnSelf);
        // The range ends inside Beta, at 8, yet Beta moves whole: block drops work on entire
        // paragraphs.
        QCOMPARE(view.plainString(), u"Gamma\nAlpha\nBeta"_s);
    }

    void blockDropsNeedTwoNumbers_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("moves");
        QTest::newRow("location and length") << u"0,5"_s << true;
        // Too few or too many numbers, a letter for a number, or the wrong separator.
        for (const QString &bad : {u""_s, u"0"_s, u"0,5,1"_s, u"x,5"_s, u"0;5"_s})
            QTest::newRow(qPrintable(u"bad: "_s + bad)) << bad << false;
    }

    void blockDropsNeedTwoNumbers()
    {
        QFETCH(QString, text);
        QFETCH(bool, moves);
        editor_test::MoveView<> shown(editor_test::threeBlocks());
        DocTextView &view = shown.view;
        std::unique_ptr<QMimeData> data(drag_test::mimeOf({{QString::fromLatin1(DocTextView::kBlockDragType), text.toUtf8()}}));
        // Plain text rides along to show that a refused block drop does not fall back to inserting
        // it.
        data->setText(u"Alpha"_s);
        // The offer is judged by its type alone, so bad numbers still get a move here and are
        // turned down at the drop.
        QCOMPARE(view.dragOperation(data.get(), true), std::optional(Qt::MoveAction));
        QCOMPARE(view.performDrop(data.get(), true, shown.around(2, true), nullptr), moves);
        QCOMPARE(view.plainString(), moves ? u"Beta\nGamma\nAlpha"_s : u"Alpha\nBeta\nGamma"_s);
    }

    void exportDragsAreRefusedAtEveryStage()
    {
        editor_test::MoveView<> shown(editor_test::threeBlocks());
        DocTextView &view = shown.view;
        std::unique_ptr<QMimeData> data(drag_test::mimeOf({{QString::fromLatin1(DocTextView::kExportDragType), "x"}}));
        // Text the view could insert, so an unchanged document proves the refusal.
        data->setText(u"Exported"_s);
        QCOMPARE(view.dragOperation(data.get(), false), std::optional(Qt::IgnoreAction));
        QDragEnterEvent enter(shown.around(1, true).toPoint(), Qt::CopyAction, data.get(), Qt::LeftButton, {});
        QCoreApplication::sendEvent(view.viewport(), &enter);
        QVERIFY(!enter.isAccepted());
        QDropEvent drop(shown.around(1, true), Qt::CopyAction, data.get(), Qt::LeftButton, {});
        QCoreApplication::sendEvent(view.viewport(), &drop);
        QVERIFY(!view.performDrop(data.get(), false, shown.around(1, true), &drop));
        QCOMPARE(view.plainString(), u"Alpha\nBeta\nGamma"_s);
    }

    void richTextFromOutsideArrivesPlain()
    {
        editor_test::MoveView<> shown(editor_test::threeBlocks());
        DocTextView &view = shown.view;
        QMimeData data;
        data.setHtml(u"<b>Loud</b> <i>words</i>"_s);
        data.setText(u"Loud words"_s);
        QTextCursor caret(view.document());
        caret.setPosition(int(shown.paragraph(1).location + 4)); // after "Beta"
        // The centre of the caret's own rectangle, so the drop lands at offset 10, right after
        // Beta.
        const QPointF point = view.cursorRect(caret).center();
        QDropEvent drop(point, Qt::CopyAction, &data, Qt::LeftButton, {});
        QVERIFY(view.performDrop(&data, false, point, &drop));
        QVERIFY(!view.plainDrop);
        QCOMPARE(view.document()->findBlockByNumber(1).text(), u"BetaLoud words"_s);
        const DocBlock beta = view.currentDocument().blocks[1];
        // The data's bold and italic must leave no trace in any run, whether the words joined
        // Beta's run or not.
        for (const DocRun &run : beta.runs) {
            QVERIFY(!run.bold);
            QVERIFY(!run.italic);
        }
    }

    void formatPainterPaintsOnce()
    {
        editor_test::MoveView<> shown(editor_test::documentOf(
            {editor_test::block(DocBlock::Kind::text, {DocRun{.text = u"Plain "_s}, DocRun{.text = u"loud"_s, .bold = true},
                                             DocRun{.text = u" rest"_s}}),
             editor_test::paragraph(DocBlock::Kind::text, u"target words"_s)}));
        DocTextView &view = shown.view;
        const auto select = [&view](int from, int to) {
            QTextCursor cursor(view.document());
            cursor.setPosition(from);
            cursor.setPosition(to, QTextCursor::KeepAnchor);
            view.setTextCursor(cursor);
        };
        // "Plain " takes 0 to 6 and "loud" 6 to 10, so 8 is inside the bold run.
        select(8, 8); // right after "lo"
        view.pickUpFormat();
        QVERIFY(view.painted);
        QVERIFY(view.painted->bold);
        QCOMPARE(view.painted->block.kind, DocBlockKind(DocBlockKind::text));

        // An empty selection paints nothing and keeps the pick-up.
        const int target = int(shown.paragraph(1).location);
        select(target, target);
        view.applyPaintedFormat();
        QVERIFY(view.painted);

        // Covers the word "target", 16 to 22; painting a real selection uses up the pick-up.
        select(target, target + 6);
        view.applyPaintedFormat();
        QVERIFY(!view.painted);
        QCOMPARE(view.currentDocument().blocks[1].runs.front().text, u"target"_s);
        QVERIFY(view.currentDocument().blocks[1].runs.front().bold);
        // Covers "words", 23 to 28. Nothing is picked up any more, so the call must leave it
        // plain.
        select(target + 7, target + 12);
        view.applyPaintedFormat();
        QVERIFY(!view.currentDocument().blocks[1].runs.back().bold);
    }

    void formatPainterUnderTheChapterLock_data()
    {
        QTest::addColumn<bool>("locked");
        QTest::newRow("unlocked") << false;
        QTest::newRow("locked") << true;
    }

    void formatPainterUnderTheChapterLock()
    {
        QFETCH(bool, locked);
        editor_test::MoveView<> shown(editor_test::documentOf(
            {ChainedNotes::headingBlock(0, u"Chapter one"_s),
             editor_test::block(DocBlock::Kind::h2, {DocRun{.text = u"alpha"_s, .italic = true}}),
             ChainedNotes::headingBlock(1, u"Chapter two"_s), editor_test::paragraph(DocBlock::Kind::text, u"beta"_s)}));
        DocTextView &view = shown.view;
        view.locksChapterTitles = locked;
        QTextCursor cursor(view.document());
        // Inside alpha, which is both italic and an h2, so the pick-up holds a character format
        // and a block kind.
        cursor.setPosition(int(shown.paragraph(1).location + 2));
        view.setTextCursor(cursor);
        view.pickUpFormat();
        const TextRange beta = shown.paragraph(3);
        cursor.setPosition(int(beta.location));
        cursor.setPosition(int(beta.location + beta.length), QTextCursor::KeepAnchor);
        view.setTextCursor(cursor);
        view.applyPaintedFormat();
        const DocBlock painted = view.currentDocument().blocks[3];
        QVERIFY(painted.runs.front().italic);
        // The lock holds back the h2 even though beta is body text, not a title; the italic above
        // is painted in both rows.
        QCOMPARE(painted.kind, locked ? DocBlock::Kind::text : DocBlock::Kind::h2);
        QCOMPARE(view.plainString(), u"Chapter one\nalpha\nChapter two\nbeta"_s);
    }

    void zoomShortcutsStepTheSharedFactor()
    {
        editor_test::MoveView<> shown(editor_test::threeBlocks());
        DocTextView &view = shown.view;
        QTest::keyClick(&view, Qt::Key_Equal, Qt::ControlModifier);
        QCOMPARE(DocZoom::current(), 1.0); // not a zoomable editor
        view.zoomable = true;
        QTest::keyClick(&view, Qt::Key_Equal, Qt::ControlModifier);
        QCOMPARE(DocZoom::current(), 1.1);
        QTest::keyClick(&view, Qt::Key_Minus, Qt::ControlModifier);
        QTest::keyClick(&view, Qt::Key_Minus, Qt::ControlModifier);
        QCOMPARE(DocZoom::current(), 0.9);
        QTest::keyClick(&view, Qt::Key_0, Qt::ControlModifier);
        QCOMPARE(DocZoom::current(), 1.0);
        QCOMPARE(view.plainString(), u"Alpha\nBeta\nGamma"_s);
    }

    void paragraphKindAndNewEditors()
    {
        std::unique_ptr<DocTextView> view(DocTextView::makeEditor());
        QCOMPARE(view->size(), QSize(600, 400));
        QVERIFY(view->handle());
        QVERIFY(view->acceptDrops());
        view->loadDocument(editor_test::threeBlocks());
        const QTextDocument *storage = view->document();
        QCOMPARE(DocTextView::paragraphKind(-1, storage), std::nullopt);
        QCOMPARE(DocTextView::paragraphKind(0, storage), std::optional(DocBlockKind(DocBlockKind::h1)));
        // Beta fills 6 to 9, so 8 is inside it.
        QCOMPARE(DocTextView::paragraphKind(8, storage), std::optional(DocBlockKind(DocBlockKind::text)));
        QCOMPARE(DocTextView::paragraphKind(view->textLength() - 1, storage), std::optional(DocBlockKind(DocBlockKind::bullet)));
        QCOMPARE(DocTextView::paragraphKind(view->textLength(), storage), std::nullopt);
        QTextCursor plain(view->document());
        plain.movePosition(QTextCursor::End);
        // A bare QTextBlockFormat carries no kind, so a valid position can answer with nothing as
        // well.
        plain.insertBlock(QTextBlockFormat());
        plain.insertText(u"bare"_s);
        QCOMPARE(DocTextView::paragraphKind(view->textLength() - 1, storage), std::nullopt);
    }

    void pictures_data() { kit_test::addLookAndLanguageRows(); }

    void pictures()
    {
        kit_test::RowLook look;
        QFETCH(bool, chinese);
        SummaryDocument document = editor_test::everyKindDocument(chinese);
        // Keeps the header up to the bullet styled as h2; blocks 1, 3 and 5, used below, are the
        // h1, the h2 and the nested bullet.
        document.blocks.resize(8);
        editor_test::MoveView<> shown(document);
        DocTextView &view = shown.view;
        view.resize(560, 360);
        editor_test::GripMouse mouse(shown, 1);
        mouse.moveTo(shown.around(5, true) + QPointF(30, 0));
        QVERIFY(view.dropIndicatorRect());
        test::saveWidgetPng(&view, u"doc-block-drag-"_s + look.suffix());
        mouse.release();
        BlockHandleView *handle = view.handle();
        view.updateHover(shown.around(3, false));
        QVERIFY(handle->isVisible());
        QEnterEvent enter(QPointF(10, 12), QPointF(10, 12), handle->mapToGlobal(QPointF(10, 12)));
        QCoreApplication::sendEvent(handle, &enter);
        QVERIFY(handle->isHovering());
        QCOMPARE(handle->toolTip(), chinese ? u"拖动可移动 · 点击选中这一段"_s : u"Drag to move · Click to select this paragraph"_s);
        test::saveWidgetPng(&view, u"doc-block-handle-"_s + look.suffix());
    }
};

// Registered inside the namespace, while the moc output below is included outside it, since it
// names the class by its full path.
PELKO_TEST(DocBlockDragTest)

} // namespace pelko

#include "tst_doc_block_drag.moc"

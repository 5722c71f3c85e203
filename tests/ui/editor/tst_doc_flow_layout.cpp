/*
 * Holds DocFlowLayout to the results of Qt's own document layout. A view is filled and shown, its
 * document is cloned into a reference that Qt lays out for the same width and paint device, and
 * the two are compared by paragraph and line geometry, hit tests and painted pixels. The named
 * edits serve both the re-layout tests and the repaint tests. A reference is a snapshot, so it has
 * to be made after the edit it is compared with.
 */
#include "support/test_registry.h"
#include "ui/editor/doc_flow_layout.h"
#include "ui/editor/doc_style.h"
#include "ui/editor/doc_text_view.h"
#include "ui/editor/editor_fixtures.h"

#include <QAbstractTextDocumentLayout>
#include <QImage>
#include <QList>
#include <QPainter>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextLayout>
#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

using namespace Qt::StringLiterals;

namespace pelko {
namespace doc_flow_layout_test {

using Edit = std::function<void(QTextCursor &)>;

// Turns a zero-based paragraph number and an offset within it into a document position. The offset
// is not checked, so it has to fit the paragraph.
int positionIn(const QTextDocument &document, int block, int offset)
{
    return document.findBlockByNumber(block).position() + offset;
}

// Edits of the long document below, by name.
const std::vector<std::pair<const char *, Edit>> &edits()
{
    // One test picks an edit by its index and another by its name, so a renamed entry must be
    // renamed in editsRepaintWhatTheyUncover_data too.
    static const std::vector<std::pair<const char *, Edit>> all{
        {"a character mid-paragraph", [](QTextCursor &c) {
             c.setPosition(positionIn(*c.document(), 12, 5));
             c.insertText(u"x"_s);
         }},
        {"a line more", [](QTextCursor &c) {
             // The added words make the paragraph taller, so everything below it has to move down.
             c.setPosition(positionIn(*c.document(), 10, 3));
             c.insertText(u"many more words to push this paragraph onto another line of its own "_s);
         }},
        {"a new paragraph", [](QTextCursor &c) {
             // Splits the paragraph after its fourth character.
             c.setPosition(positionIn(*c.document(), 8, 4));
             c.insertBlock();
         }},
        {"two paragraphs joined", [](QTextCursor &c) {
             // The character before offset 0 is the break that ends paragraph 8, so deleting it
             // joins paragraph 9 onto 8. The two are of different kinds, a bullet and plain text.
             c.setPosition(positionIn(*c.document(), 9, 0));
             c.deletePreviousChar();
         }},
        {"paragraphs removed", [](QTextCursor &c) {
             // The selection runs over four paragraph breaks, so paragraphs 3 to 7 collapse into
             // one made of the head of the first and the tail of the last.
             c.setPosition(positionIn(*c.document(), 3, 2));
             c.setPosition(positionIn(*c.document(), 7, 4), QTextCursor::KeepAnchor);
             c.removeSelectedText();
         }},
        {"text pasted over paragraphs", [](QTextCursor &c) {
             // The selection holds two breaks and the new text brings two, so the number of
             // paragraphs stays the same although their text and heights change.
             c.setPosition(positionIn(*c.document(), 2, 1));
             c.setPosition(positionIn(*c.document(), 4, 1), QTextCursor::KeepAnchor);
             c.insertText(u"one\ntwo\nthree"_s);
         }},
        {"larger margins", [](QTextCursor &c) {
             // Only the block format changes. No character is touched, yet this paragraph and
             // those below it must move.
             c.setPosition(positionIn(*c.document(), 6, 0));
             QTextBlockFormat format = c.blockFormat();
             format.setTopMargin(30);
             format.setBottomMargin(25);
             c.setBlockFormat(format);
         }},
        {"the last paragraph", [](QTextCursor &c) {
             c.movePosition(QTextCursor::End);
             c.insertText(u" and a last word"_s);
         }},
        {"the last paragraph shortened", [](QTextCursor &c) {
             // Replaces a wrapped paragraph with one short word, so the document ends higher up
             // and the space below must be cleared.
             c.movePosition(QTextCursor::End);
             c.movePosition(QTextCursor::StartOfBlock, QTextCursor::KeepAnchor);
             c.insertText(u"short"_s);
         }},
        {"everything", [](QTextCursor &c) {
             // The edit starts at the first position and leaves a single paragraph, so no earlier
             // layout remains to build on.
             c.select(QTextCursor::Document);
             c.insertText(u"all new"_s);
         }},
    };
    return all;
}

// The editor's text next to the same text laid out by Qt's own document layout, for the same width and device.
struct LaidOutPair {
    std::unique_ptr<DocTextView> view;
    std::unique_ptr<QTextDocument> reference;
};

// Returns a view that is loaded, sized and shown; its width decides where the text wraps. The
// document has to be read through the view, which must outlive whatever uses it.
std::unique_ptr<DocTextView> shownView(const SummaryDocument &document, int width, bool notes)
{
    auto view = std::make_unique<DocTextView>();
    if (notes) {
        // Both notes settings are made before loading, so the document is loaded with them in
        // place.
        view->sideInset = 16;
        DocStyle::addNotesStorage(view->document());
    }
    view->loadDocument(document);
    view->resize(width, 500);
    view->show();
    return view;
}

std::unique_ptr<QTextDocument> referenceOf(const DocTextView &view)
{
    // A clone copies text and formats but not the custom layout, so it falls back to Qt's default
    // one.
    std::unique_ptr<QTextDocument> reference(view.document()->clone());
    // Font metrics and margins depend on the device's resolution, so without the same device the
    // two layouts could differ for reasons that have nothing to do with the code under test. The
    // width likewise comes from the view's document, not from the widget, whose insets would make
    // it different.
    reference->documentLayout()->setPaintDevice(view.viewport());
    reference->setTextWidth(view.document()->textWidth());
    return reference;
}

// Every paragraph and line where Qt's layout puts it; the first difference is returned, empty when none.
QString firstDifference(const QTextDocument &ours, const QTextDocument &theirs)
{
    // The loop below steps through both documents together, so equal counts are needed to keep the
    // second block valid as long as the first is.
    if (ours.blockCount() != theirs.blockCount())
        return u"block count %1 against %2"_s.arg(ours.blockCount()).arg(theirs.blockCount());
    if (ours.documentLayout()->documentSize() != theirs.documentLayout()->documentSize())
        return u"document size"_s;
    QTextBlock other = theirs.begin();
    for (QTextBlock block = ours.begin(); block.isValid(); block = block.next(), other = other.next()) {
        const QRectF mine = ours.documentLayout()->blockBoundingRect(block);
        const QRectF expected = theirs.documentLayout()->blockBoundingRect(other);
        const QString where = u"paragraph %1 "_s.arg(block.blockNumber());
        if (mine != expected)
            return where + u"at (%1, %2, %3 × %4), expected (%5, %6, %7 × %8)"_s.arg(mine.x()).arg(mine.y())
                .arg(mine.width()).arg(mine.height()).arg(expected.x()).arg(expected.y()).arg(expected.width())
                .arg(expected.height());
        // Lines are compared by index, so the counts have to agree before any line is fetched.
        const QTextLayout *a = block.layout();
        const QTextLayout *b = other.layout();
        if (a->lineCount() != b->lineCount())
            return where + u"has %1 lines, expected %2"_s.arg(a->lineCount()).arg(b->lineCount());
        for (int i = 0; i < a->lineCount(); ++i) {
            const QTextLine x = a->lineAt(i);
            const QTextLine y = b->lineAt(i);
            // The text range is compared as well as the geometry, since two different line breaks
            // could still give lines of the same size.
            if (x.position() != y.position() || x.textStart() != y.textStart() || x.textLength() != y.textLength()
                || x.width() != y.width() || x.naturalTextRect() != y.naturalTextRect())
                return where + u"line %1 differs"_s.arg(i);
        }
    }
    return {};
}

// Where each line of the text is drawn, in the document's coordinates.
std::vector<QRectF> lineRects(const QTextDocument &document)
{
    // A line's rectangle is relative to its paragraph's layout, so it is shifted by the layout's
    // position. An entry's index is the line's number counted from the top of the document.
    std::vector<QRectF> rects;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        const QTextLayout *layout = block.layout();
        for (int i = 0; i < layout->lineCount(); ++i)
            rects.push_back(layout->lineAt(i).naturalTextRect().translated(layout->position()));
    }
    return rects;
}

SummaryDocument longDocument()
{
    using Kind = DocBlock::Kind;
    std::vector<DocBlock> blocks;
    // The seven kinds repeat over the forty paragraphs, so neighbours differ in kind: paragraph 8
    // is plain text (8 % 7 = 1), paragraph 9 a bullet, and the last one, 39, a quote.
    const Kind kinds[] = {Kind::h2, Kind::text, Kind::bullet, Kind::numbered, Kind::quote, Kind::todo, Kind::code};
    for (int i = 0; i < 40; ++i)
        blocks.push_back(editor_test::paragraph(kinds[i % 7], u"Paragraph %1 of a summary that runs long enough to wrap "
                                                              "over more than one line in a narrow column"_s.arg(i)));
    return editor_test::documentOf(std::move(blocks));
}

} // namespace doc_flow_layout_test

class DocFlowLayoutTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void viewUsesTheFlowLayout()
    {
        DocTextView view;
        // Without this check the comparisons below could pass for nothing, with Qt's layout being
        // compared to itself.
        QVERIFY(qobject_cast<DocFlowLayout *>(view.document()->documentLayout()));
    }

    void placesTextAsQtsLayout_data()
    {
        // The widths range from roomy to narrow enough to wrap, and the notes row adds the notes
        // setup. The empty row still has something to place, as a QTextDocument keeps at least one
        // empty paragraph.
        QTest::addColumn<SummaryDocument>("document");
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("notes");
        QTest::newRow("every kind") << editor_test::everyKindDocument(false) << 900 << false;
        QTest::newRow("every kind, Chinese") << editor_test::everyKindDocument(true) << 900 << false;
        QTest::newRow("every kind, narrow") << editor_test::everyKindDocument(false) << 260 << false;
        QTest::newRow("notes") << editor_test::everyKindDocument(false) << 500 << true;
        QTest::newRow("long, wrapping") << doc_flow_layout_test::longDocument() << 320 << false;
        QTest::newRow("chapters") << editor_test::chainedDocument() << 600 << false;
        QTest::newRow("empty") << SummaryDocument() << 600 << false;
    }
    void placesTextAsQtsLayout()
    {
        QFETCH(SummaryDocument, document);
        QFETCH(int, width);
        QFETCH(bool, notes);
        const auto view = doc_flow_layout_test::shownView(document, width, notes);
        const auto reference = doc_flow_layout_test::referenceOf(*view);
        // Comparing with an empty string instead of a bool makes a failure print which paragraph
        // or line is off.
        QCOMPARE(doc_flow_layout_test::firstDifference(*view->document(), *reference), QString());
    }

    // Each edit lays out only what it touched and moves what is below; the result is the full layout's.
    void editsEndAsAFullLayout_data()
    {
        // The column holds an index into edits(), and the edit's name becomes the row's name.
        QTest::addColumn<int>("edit");
        const auto &edits = doc_flow_layout_test::edits();
        for (int i = 0; i < int(edits.size()); ++i)
            QTest::newRow(edits[size_t(i)].first) << i;
    }
    void editsEndAsAFullLayout()
    {
        QFETCH(int, edit);
        const auto view = doc_flow_layout_test::shownView(doc_flow_layout_test::longDocument(), 320, false);
        QTextCursor cursor(view->document());
        // The edit runs on a document that has already been laid out, so it takes the partial
        // path, while the reference cloned afterwards is laid out from scratch.
        doc_flow_layout_test::edits()[size_t(edit)].second(cursor);
        const auto reference = doc_flow_layout_test::referenceOf(*view);
        QCOMPARE(doc_flow_layout_test::firstDifference(*view->document(), *reference), QString());
        // Undo takes the text back to where it was laid out before.
        view->document()->undo();
        // The first reference still holds the edited text, so a second one is cloned from the text
        // after the undo.
        const auto undone = doc_flow_layout_test::referenceOf(*view);
        QCOMPARE(doc_flow_layout_test::firstDifference(*view->document(), *undone), QString());
    }

    // An edit asks for a repaint of every place a line was drawn before and is not now, or old text stays on
    // screen: above a paragraph whose top margin grew, below the end of a text that got shorter.
    void editsRepaintWhatTheyUncover_data()
    {
        // These strings have to match names in edits() exactly. With a misspelt name no edit would
        // run, and the check that something was repainted would fail.
        QTest::addColumn<QString>("edit");
        QTest::newRow("larger margins") << u"larger margins"_s;
        QTest::newRow("the last paragraph shortened") << u"the last paragraph shortened"_s;
        QTest::newRow("a character mid-paragraph") << u"a character mid-paragraph"_s;
    }
    void editsRepaintWhatTheyUncover()
    {
        QFETCH(QString, edit);
        const auto view = doc_flow_layout_test::shownView(doc_flow_layout_test::longDocument(), 320, false);
        // The rectangles are copied out now because the edit changes the layouts they come from.
        const std::vector<QRectF> before = doc_flow_layout_test::lineRects(*view->document());
        QList<QRectF> repainted;
        // Connected only after the view is loaded and shown, so requests made while setting up are
        // not counted as the edit's own.
        connect(view->document()->documentLayout(), &QAbstractTextDocumentLayout::update, this,
                [&repainted](const QRectF &rect) { repainted.append(rect); });
        QTextCursor cursor(view->document());
        for (const auto &[name, change] : doc_flow_layout_test::edits()) {
            if (QString::fromLatin1(name) == edit)
                change(cursor);
        }
        const std::vector<QRectF> after = doc_flow_layout_test::lineRects(*view->document());
        QVERIFY(!repainted.isEmpty());
        for (size_t i = 0; i < before.size(); ++i) {
            // A line with the same rectangle at the same index uncovers nothing and is skipped. A
            // line past the end of the new list has vanished, so its old place must be repainted.
            if (i < after.size() && after[i] == before[i])
                continue;
            // One repaint rectangle has to contain the whole old line; several that cover it only
            // together do not count.
            const bool covered = std::any_of(repainted.cbegin(), repainted.cend(),
                                             [&](const QRectF &rect) { return rect.contains(before[i]); });
            QVERIFY2(covered, qPrintable(u"line %1 drawn at y %2 is not repainted"_s.arg(i).arg(before[i].y())));
        }
    }

    // A click anywhere lands where it lands with Qt's layout, on the screen's device and on devices whose
    // resolution scales the paragraphs' margins down (72 dpi) or up.
    void hitTestsAsQtsLayout_data()
    {
        // Zero stands for the view's own device; other values are the resolution given to a test
        // image.
        QTest::addColumn<int>("dpi");
        QTest::newRow("the screen") << 0;
        QTest::newRow("72 dpi") << 72;
        QTest::newRow("144 dpi") << 144;
    }
    void hitTestsAsQtsLayout()
    {
        QFETCH(int, dpi);
        const auto view = doc_flow_layout_test::shownView(editor_test::everyKindDocument(false), 420, false);
        QImage device(1, 1, QImage::Format_ARGB32_Premultiplied);
        if (dpi > 0) {
            // QImage stores its resolution in dots per metre: 72 / 0.0254 is about 2834.6 and
            // rounds to 2835, which converts back to 72. The QCOMPARE below confirms that the
            // rounding did not shift the value.
            const int dotsPerMeter = int(std::lround(dpi / 0.0254));
            device.setDotsPerMeterX(dotsPerMeter);
            device.setDotsPerMeterY(dotsPerMeter);
            QCOMPARE(device.logicalDpiY(), dpi);
            view->document()->documentLayout()->setPaintDevice(&device);
            view->document()->setTextWidth(view->document()->textWidth() + 1); // laid out again for the device
        }
        // Built here because referenceOf uses the viewport as its device. The clone comes after
        // the width change above, so both documents have the widened text width.
        std::unique_ptr<QTextDocument> reference(view->document()->clone());
        reference->documentLayout()->setPaintDevice(dpi > 0 ? static_cast<QPaintDevice *>(&device) : view->viewport());
        reference->setTextWidth(view->document()->textWidth());
        // With equal geometry established first, a later mismatch points to the hit test itself
        // and not to misplaced text.
        QCOMPARE(doc_flow_layout_test::firstDifference(*view->document(), *reference), QString());
        const QAbstractTextDocumentLayout *ours = view->document()->documentLayout();
        const QAbstractTextDocumentLayout *theirs = reference->documentLayout();
        const QSizeF size = theirs->documentSize();
        int checked = 0;
        // The grid begins and ends outside the document on every side, so points above, below and
        // beside the text are tried too.
        for (qreal y = -12; y < size.height() + 12; y += 1.5) {
            for (qreal x = -8; x < size.width() + 8; x += 7) {
                // A fuzzy hit settles on the nearest position, while an exact one gives -1 where
                // there is no text, so the two can differ at the same point.
                for (Qt::HitTestAccuracy accuracy : {Qt::FuzzyHit, Qt::ExactHit}) {
                    const int mine = ours->hitTest(QPointF(x, y), accuracy);
                    const int expected = theirs->hitTest(QPointF(x, y), accuracy);
                    if (mine != expected)
                        QFAIL(qPrintable(u"(%1, %2): %3, expected %4"_s.arg(x).arg(y).arg(mine).arg(expected)));
                    ++checked;
                }
            }
        }
        // Guards against a document size so small that the loops would hardly run and the test
        // would pass without comparing much.
        QVERIFY(checked > 1000);
        // The device is the view's again before it goes.
        view->document()->documentLayout()->setPaintDevice(view->viewport());
    }

    // The text, a selection, a line-wide highlight and the cursor are painted as Qt's layout paints them.
    void paintsAsQtsLayout_data()
    {
        // A null rectangle leaves painting unlimited. The band begins below the top of the text,
        // so paragraphs above it have to be passed over correctly.
        QTest::addColumn<QRectF>("clip");
        QTest::newRow("whole") << QRectF();
        QTest::newRow("a band in the middle") << QRectF(0, 180, 420, 120);
    }
    void paintsAsQtsLayout()
    {
        QFETCH(QRectF, clip);
        const auto view = doc_flow_layout_test::shownView(editor_test::everyKindDocument(false), 420, false);
        const auto reference = doc_flow_layout_test::referenceOf(*view);
        // The same steps run for both documents. The context is built anew each time because its
        // cursors belong to one document and cannot be used with the other.
        const auto render = [&](QTextDocument &document) {
            QAbstractTextDocumentLayout::PaintContext context;
            context.clip = clip;
            context.cursorPosition = doc_flow_layout_test::positionIn(document, 4, 3);
            QAbstractTextDocumentLayout::Selection selection;
            selection.cursor = QTextCursor(&document);
            selection.cursor.setPosition(doc_flow_layout_test::positionIn(document, 2, 4));
            // Runs from inside paragraph 2 to inside paragraph 6, so it covers two partly selected
            // paragraphs, the full ones between them and the gaps.
            selection.cursor.setPosition(doc_flow_layout_test::positionIn(document, 6, 2), QTextCursor::KeepAnchor);
            selection.format.setBackground(Qt::yellow);
            QAbstractTextDocumentLayout::Selection line;
            line.cursor = QTextCursor(&document);
            // The cursor has no anchor, so nothing is selected as text; FullWidthSelection is what
            // makes the whole line it stands on coloured.
            line.cursor.setPosition(doc_flow_layout_test::positionIn(document, 12, 1));
            line.format.setBackground(Qt::cyan);
            line.format.setProperty(QTextFormat::FullWidthSelection, true);
            context.selections = {selection, line};
            // toSize rounds to the nearest integer and may round down, so one more pixel each way
            // keeps a fractional edge in the picture.
            const QSize size = document.documentLayout()->documentSize().toSize() + QSize(1, 1);
            QImage image(size, QImage::Format_ARGB32_Premultiplied);
            // A new QImage holds uninitialised pixels, which would make the comparison fail at
            // random where nothing is painted.
            image.fill(Qt::white);
            QPainter painter(&image);
            document.documentLayout()->draw(&painter, context);
            // Painting must be finished before the image is returned and compared.
            painter.end();
            return image;
        };
        const QImage mine = render(*view->document());
        const QImage expected = render(*reference);
        // Images of different size also compare unequal, so a wrong document size fails here too.
        QVERIFY(mine == expected);
    }
};

PELKO_TEST(DocFlowLayoutTest)

} // namespace pelko

#include "tst_doc_flow_layout.moc"

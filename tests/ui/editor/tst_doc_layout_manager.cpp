/*
 * Checks the geometry DocLayoutManager reports for quote bars, code backgrounds, citation chips,
 * chapter bars and checkboxes, and the list markers it derives. The geometry cases take a view
 * from shownView, which waits for the window to be exposed, then ask its layoutManager() for a
 * rect at documentOrigin() and compare it with the view's text rects or container origin. List
 * numbers and bullets need no view. Block numbers such as 11 or 14 index the everyKindDocument
 * fixture, so reordering that fixture changes what these cases look at. The last case saves
 * pictures instead of comparing rects.
 */
#include "support/test_registry.h"
#include "support/widget_snapshot.h"
#include "ui/editor/doc_layout_manager.h"
#include "ui/editor/doc_text_view.h"
#include "ui/editor/editor_fixtures.h"
#include "ui/editor/editor_key.h"
#include "ui/kit/kit_looks.h"
#include "ui/kit/theme_colors.h"

#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace pelko {
namespace doc_layout_manager_test {

// A view showing `document` at `width`, laid out.
std::unique_ptr<DocTextView> shownView(const SummaryDocument &document, int width, bool notes = false)
{
    auto view = std::make_unique<DocTextView>();
    // The inset and the notes registration come before loadDocument, so the load already finds
    // both in place.
    if (notes) {
        view->sideInset = 16;
        DocStyle::addNotesStorage(view->document());
    }
    view->loadDocument(document);
    view->resize(width, 900);
    view->show();
    // The function behind QVERIFY is called directly because the macro leaves with a plain return,
    // which cannot compile where a view must be returned. A failure is still recorded, and the
    // view is handed back either way.
    QTest::qVerify(QTest::qWaitForWindowExposed(view.get()),
                   "the view shown", "", __FILE__, __LINE__);
    return view;
}

QTextBlock blockAt(const DocTextView &view, int number)
{
    return view.document()->findBlockByNumber(number);
}

// A block's length counts its paragraph separator, so one is taken off: "abc" has length 4 and
// gives a range of 3, an empty block a range of 0.
TextRange rangeOf(const QTextBlock &block)
{
    return {block.position(), block.length() - 1};
}

} // namespace doc_layout_manager_test

class DocLayoutManagerTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Qt Test runs this after each data row, so the look chosen by rendersEveryKind does not leak
    // into the next case.
    void cleanup() { kit_test::useLook(u"light"_s); }

    void listNumbersCountTheirLevel_data()
    {
        QTest::addColumn<QStringList>("signatures");
        QTest::addColumn<int>("number");
        QTest::newRow("third in a row") << QStringList{u"numbered"_s, u"numbered"_s, u"numbered"_s} << 3;
        // A deeper item does not break the count of the level above: the last paragraph is still
        // number 2.
        QTest::newRow("a deeper bullet between") << QStringList{u"numbered"_s, u"bullet|0|1"_s, u"numbered"_s} << 2;
        QTest::newRow("a body paragraph restarts") << QStringList{u"numbered"_s, u"text"_s, u"numbered"_s} << 1;
        QTest::newRow("a bullet of the same level restarts") << QStringList{u"numbered"_s, u"bullet"_s, u"numbered"_s} << 1;
        // Each level counts for itself, so the first item at level 1 is 1 although a numbered item
        // stands before it.
        QTest::newRow("a deeper item starts at 1") << QStringList{u"numbered"_s, u"numbered|0|1"_s} << 1;
        // The empty signature leaves the block property unset in the loop below, which must end a
        // list just as body text does.
        QTest::newRow("a paragraph without format ends the count") << QStringList{u"numbered"_s, QString(), u"numbered"_s} << 1;
    }
    void listNumbersCountTheirLevel()
    {
        QFETCH(QStringList, signatures);
        QFETCH(int, number);
        QTextDocument document;
        QTextCursor cursor(&document);
        for (qsizetype i = 0; i < signatures.size(); ++i) {
            QTextBlockFormat format;
            if (!signatures[i].isEmpty())
                format.setProperty(blockProperty, signatures[i]);
            // A new QTextDocument already holds one empty block. The first signature goes onto it;
            // inserting a block here too would leave an unformatted paragraph in front.
            if (i == 0)
                cursor.setBlockFormat(format);
            else
                cursor.insertBlock(format);
            cursor.insertText(u"item"_s);
        }
        QCOMPARE(DocLayoutManager::listNumber(document.lastBlock()), number);
    }

    void bulletsCycleByLevel()
    {
        QCOMPARE(DocLayoutManager::bulletMarker(0), u"•"_s);
        QCOMPARE(DocLayoutManager::bulletMarker(1), u"◦"_s);
        QCOMPARE(DocLayoutManager::bulletMarker(2), u"▪"_s);
        QCOMPARE(DocLayoutManager::bulletMarker(3), u"•"_s);
        // Three glyphs repeat, so level 3 is back at the first. Level -1 must wrap to the last
        // one, although -1 % 3 is -1 in C++ and would be no valid index.
        QCOMPARE(DocLayoutManager::bulletMarker(-1), u"▪"_s);
    }

    void consecutiveQuotesShowOneBar()
    {
        const auto view = doc_layout_manager_test::shownView(editor_test::everyKindDocument(false), 800);
        const DocLayoutManager &layout = view->layoutManager();
        const QPointF origin = view->documentOrigin();
        // Blocks 14 and 15 have to be neighbouring quotes and block 13 something else, since the
        // last check expects no bar there.
        const QRectF first = *layout.quoteBarRect(doc_layout_manager_test::blockAt(*view, 14), origin);
        const QRectF second = *layout.quoteBarRect(doc_layout_manager_test::blockAt(*view, 15), origin);
        // Overlapping bars pass as well as touching ones; only a gap would break the single bar.
        QVERIFY2(first.bottom() >= second.top(), "a gap between the bars");
        QCOMPARE(first.left(), view->containerOrigin().x() + 2);
        QCOMPARE(first.width(), 3.0);
        QVERIFY(!layout.quoteBarRect(doc_layout_manager_test::blockAt(*view, 13), origin));
    }

    void consecutiveCodeParagraphsShowOneBlock_data()
    {
        QTest::addColumn<bool>("notes");
        QTest::addColumn<qreal>("padding");
        QTest::newRow("summary") << false << 8.0;
        QTest::newRow("notes") << true << 3.0;
    }
    void consecutiveCodeParagraphsShowOneBlock()
    {
        QFETCH(bool, notes);
        QFETCH(qreal, padding);
        const auto view = doc_layout_manager_test::shownView(editor_test::everyKindDocument(false), 800, notes);
        const DocLayoutManager &layout = view->layoutManager();
        const QPointF origin = view->documentOrigin();
        const QTextBlock firstBlock = doc_layout_manager_test::blockAt(*view, 16);
        const QTextBlock secondBlock = doc_layout_manager_test::blockAt(*view, 17);
        const QRectF first = *layout.codeBackgroundRect(firstBlock, origin);
        const QRectF second = *layout.codeBackgroundRect(secondBlock, origin);
        // Stricter than for quote bars: the two backgrounds must share the edge exactly, so an
        // overlap fails too.
        QCOMPARE(first.bottom(), second.top());
        // Padding belongs to the outer edges of the run of code paragraphs: above the first and
        // below the last, never between them.
        QCOMPARE(first.top(), view->rectForCharacters(doc_layout_manager_test::rangeOf(firstBlock)).top() - padding);
        QCOMPARE(second.bottom(), view->rectForCharacters(doc_layout_manager_test::rangeOf(secondBlock)).bottom() + padding);
        QCOMPARE(first.width(), layout.columnWidth());
    }

    void aWrappedCitationGetsTwoChips()
    {
        // The label has to be longer than a line of the 260-wide view, because a chip rect is
        // expected for each line the citation covers.
        const SummaryDocument document = editor_test::documentOf({editor_test::block(
            DocBlock::Kind::text, {DocRun{.text = u"Said "_s},
                                   DocRun{.text = u"a citation label long enough to wrap in a narrow column"_s, .segment = 3}})});
        const auto view = doc_layout_manager_test::shownView(document, 260);
        const QList<QRectF> chips =
            view->layoutManager().segmentChipRects(doc_layout_manager_test::blockAt(*view, 0), view->documentOrigin());
        // The exact number of lines depends on the font, hence at least two. This check also
        // returns before chips[1] could be read from a shorter list.
        QVERIFY2(chips.size() >= 2, qPrintable(QString::number(chips.size())));
        QVERIFY(chips[1].top() > chips[0].top());
    }

    void chapterTitlesShowABarAndNoMarker()
    {
        DocBlock title = ChainedNotes::headingBlock(0, u"Week 1"_s);
        // With kind bullet the block would ask for a marker. The bar must win, and the text starts
        // at 14 instead of the 26 of an ordinary bullet.
        title.kind = DocBlock::Kind::bullet;
        const auto view = doc_layout_manager_test::shownView(editor_test::documentOf({title}), 600);
        const QRectF bar = *view->layoutManager().chapterBarRect(doc_layout_manager_test::blockAt(*view, 0), view->documentOrigin());
        QCOMPARE(bar.left(), view->containerOrigin().x() + 1);
        QCOMPARE(bar.width(), 4.0);
        // The title's text starts in its own 14-point indent, right of the bar.
        QCOMPARE(view->rectForCharacters({0, 1}).left(), view->containerOrigin().x() + 14);
    }

    void checkboxSitsLeftOfTheText()
    {
        const auto view = doc_layout_manager_test::shownView(editor_test::everyKindDocument(false), 800);
        const QTextBlock todo = doc_layout_manager_test::blockAt(*view, 11);
        // The lookup takes a character position, here the start of the to-do, not a block number.
        const QRectF box = *view->layoutManager().checkboxRect(todo.position(), view->documentOrigin());
        QCOMPARE(box.size(), QSizeF(14, 14));
        // Text indent 26 less 22 puts the box at 4; being 14 wide it ends at 18, which leaves 8
        // before the text.
        QCOMPARE(box.left(), view->containerOrigin().x() + 26 - 22);
        const QRectF text = view->firstLineRect({todo.position(), 1});
        QVERIFY(box.top() >= text.top() && box.bottom() <= text.bottom() + 2);
        // A position at the very end of the text, or a negative one, must give no rect.
        QVERIFY(!view->layoutManager().checkboxRect(view->textLength(), view->documentOrigin()));
        QVERIFY(!view->layoutManager().checkboxRect(-1, view->documentOrigin()));
    }

    // Pictures of the fixture with every block kind, to look at.
    void rendersEveryKind_data()
    {
        // These rows have to supply the "look" and "chinese" columns that the test fetches.
        kit_test::addLookAndLanguageRows();
    }
    void rendersEveryKind()
    {
        QFETCH(QString, look);
        QFETCH(bool, chinese);
        kit_test::useLook(look);
        for (const bool notes : {false, true}) {
            QWidget page;
            page.setAutoFillBackground(true);
            QPalette palette = page.palette();
            palette.setColor(QPalette::Window, themeWindowBackground().color());
            page.setPalette(palette);
            // The layout and the view are children of the page, so they go with it at the end of
            // each pass.
            auto *layout = new QVBoxLayout(&page);
            layout->setContentsMargins(0, 0, 0, 0);
            auto *view = new DocTextView(&page);
            if (notes) {
                view->sideInset = 16;
                view->showsBlockHandle = false;
                DocStyle::addNotesStorage(view->document());
            }
            layout->addWidget(view);
            view->loadDocument(editor_test::everyKindDocument(chinese));
            page.resize(720, 1100);
            page.show();
            QVERIFY(QTest::qWaitForWindowExposed(&page));
            // A selection, to see its tint.
            QTextCursor cursor = view->textCursor();
            cursor.setPosition(view->document()->findBlockByNumber(2).position());
            cursor.movePosition(QTextCursor::NextWord, QTextCursor::KeepAnchor, 2);
            view->setTextCursor(cursor);
            // Hovers over the first line of block 3, one below the selection, so the picture shows
            // both states.
            view->updateHover(view->firstLineRect({view->document()->findBlockByNumber(3).position(), 1}).center());
            // Variant and row tag are both in the name, so no picture overwrites another.
            const QString name = u"doc-editor-"_s + (notes ? u"notes-"_s : u"summary-"_s)
                + QString::fromLatin1(QTest::currentDataTag());
            QVERIFY(!QImage(test::saveWidgetPng(&page, name)).isNull());
        }
    }
};

PELKO_TEST(DocLayoutManagerTest)

} // namespace pelko

#include "tst_doc_layout_manager.moc"

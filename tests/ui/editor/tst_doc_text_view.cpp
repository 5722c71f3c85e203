/*
 * Drives a DocTextView through key presses, mouse and input method events and direct calls, then
 * compares its text, paragraph formats, geometry and host notifications with fixed values. A
 * typical case builds a view, loads a fixture document, acts on it and reads the result back
 * through plainString(), currentDocument() or infoOfBlock(). Settings such as locksChapterTitles,
 * sideInset and notes storage are made before loading. Cases that click or paint at known places
 * first resize and show the view and wait for its window. The shared clock and the look are
 * global, so cleanup() puts both back.
 */
#include "support/test_registry.h"
#include "core/clock.h"
#include "ui/editor/block_handle_view.h"
#include "ui/editor/doc_caret.h"
#include "ui/editor/doc_text_view.h"
#include "ui/editor/editor_fixtures.h"
#include "ui/editor/doc_text_document.h"
#include "ui/editor/editor_key.h"
#include "ui/editor/floating_overlay.h"
#include "ui/kit/theme_store.h"
#include "ui/editor/test_doc_host.h"
#include "ui/kit/kit_looks.h"

#include <QApplication>
#include <QTest>
#include <QTextBlock>

using namespace Qt::StringLiterals;

namespace pelko {
namespace doc_text_view_test {

// Returns the format stored on a paragraph, counted from 0, or an empty optional if it has none.
// The tests dereference the result unchecked, so they ask only for paragraphs the fixture is known
// to have.
std::optional<BlockInfo> infoOfBlock(const DocTextView &view, int number)
{
    return DocStyle::blockInfo(view.document()->findBlockByNumber(number));
}

// A negative anchor gives a bare caret; otherwise the text between anchor and position is
// selected, with the caret at position.
void placeCaret(DocTextView &view, int position, int anchor = -1)
{
    // textCursor() returns a copy, so nothing moves in the view until setTextCursor() hands it
    // back.
    QTextCursor cursor = view.textCursor();
    // The anchor has to be set first: a plain setPosition() moves both ends, and KeepAnchor then
    // moves only the caret. For (14, 5) the cursor goes to 5 and is stretched to 14.
    cursor.setPosition(anchor < 0 ? position : anchor);
    if (anchor >= 0)
        cursor.setPosition(position, QTextCursor::KeepAnchor);
    view.setTextCursor(cursor);
}

// Positions in the chained fixture "Chapter one\nalpha\nChapter two\nbeta".
constexpr int kAlpha = 12;
// "Chapter one" fills 0 to 10 and its break is 11; "alpha" fills 12 to 16 and its break is 17, so
// the second title starts at 18.
constexpr int kSecondTitle = 18;
// The second title fills 18 to 28 and its break is 29; "beta" fills 30 to 33, and 34 is the end of
// the text. The literals 11 and 29 in the rows below are therefore the ends of the two titles.
constexpr int kBeta = 30;

} // namespace doc_text_view_test

// QTest runs each private slot as a case and feeds it, row by row, from the slot of the same name
// ending in _data. As Q_OBJECT stands in a .cpp file, the .moc include at the end is needed for
// the build.
class DocTextViewTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // QTest calls this after each case and each data row, also when a check has failed. Without it
    // a ManualClock or the dark look would carry over into the next case, where expected sizes
    // assume the light look unless the case picks another.
    void cleanup()
    {
        Clock::setShared(nullptr);
        kit_test::useLook(u"light"_s);
    }

    // A refused edit expects the loaded text back unchanged. The last two rows are the
    // counterpart: body text right beside a title stays editable.
    void chapterTitlesAreLocked_data()
    {
        QTest::addColumn<int>("position");
        QTest::addColumn<int>("anchor");
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("after");
        const QString same = u"Chapter one\nalpha\nChapter two\nbeta"_s;
        using namespace doc_text_view_test;
        QTest::newRow("typing inside a title") << 3 << -1 << int(Qt::Key_X) << same;
        QTest::newRow("typing at a title's start") << kSecondTitle << -1 << int(Qt::Key_X) << same;
        QTest::newRow("typing at a title's end") << 11 << -1 << int(Qt::Key_X) << same;
        // The selection from 5 to 14 covers "er one", the break and "al". The edit is refused as a
        // whole, so the body text in the selection stays too.
        QTest::newRow("typing over a selection across a title") << 14 << 5 << int(Qt::Key_X) << same;
        // Accepting this would remove the break at 17 and join the title to "alpha".
        QTest::newRow("Backspace at a title's start") << kSecondTitle << -1 << int(Qt::Key_Backspace) << same;
        // The caret is in body text, but the character before it is the break at 29 that ends the
        // title, so the key is refused.
        QTest::newRow("Backspace after a title") << kBeta << -1 << int(Qt::Key_Backspace) << same;
        QTest::newRow("Backspace after the first title") << kAlpha << -1 << int(Qt::Key_Backspace) << same;
        // This aims at the same break at 29, from the title's side.
        QTest::newRow("Delete at a title's end") << 29 << -1 << int(Qt::Key_Delete) << same;
        QTest::newRow("Return inside a title") << 4 << -1 << int(Qt::Key_Return) << same;
        QTest::newRow("typing after a title") << kBeta << -1 << int(Qt::Key_X) << u"Chapter one\nalpha\nChapter two\nxbeta"_s;
        // Position 14 is after the "l" at 13, so "alpha" becomes "apha".
        QTest::newRow("Backspace inside a paragraph") << 14 << -1 << int(Qt::Key_Backspace) << u"Chapter one\napha\nChapter two\nbeta"_s;
    }
    void chapterTitlesAreLocked()
    {
        QFETCH(int, position);
        QFETCH(int, anchor);
        QFETCH(int, key);
        QFETCH(QString, after);
        DocTextView view;
        // The lock is already on when the document is loaded and the titles still arrive, so it
        // governs edits and not loading.
        view.locksChapterTitles = true;
        view.loadDocument(editor_test::chainedDocument());
        doc_text_view_test::placeCaret(view, position, anchor);
        QTest::keyClick(&view, Qt::Key(key), Qt::NoModifier);
        QCOMPARE(view.plainString(), after);
        // Titles keep their formats whatever happened.
        QCOMPARE(doc_text_view_test::infoOfBlock(view, 0)->origin, -1000000);
        // Paragraph 2 is still the second title in each row, because no accepted edit adds or
        // removes a break.
        QCOMPARE(doc_text_view_test::infoOfBlock(view, 2)->origin, -1000001);
    }

    // Text from an input method arrives in a QInputMethodEvent and not as a key press, so refusing
    // keys alone would leave titles open to it. Both the composing and the committing event are
    // sent.
    void inputMethodsCannotWriteIntoATitle()
    {
        DocTextView view;
        view.locksChapterTitles = true;
        view.loadDocument(editor_test::chainedDocument());
        const QString before = view.plainString();
        doc_text_view_test::placeCaret(view, 4);
        QInputMethodEvent composing(u"zh"_s, {});
        QCoreApplication::sendEvent(&view, &composing);
        QInputMethodEvent commit;
        commit.setCommitString(u"中文"_s);
        QCoreApplication::sendEvent(&view, &commit);
        QCOMPARE(view.plainString(), before);
        doc_text_view_test::placeCaret(view, doc_text_view_test::kBeta);
        // The same commit event is accepted here, so it is the caret's place that decides. Only
        // the text from 30 on is compared, where the two characters now stand before "beta".
        QCoreApplication::sendEvent(&view, &commit);
        QCOMPARE(view.plainString().mid(doc_text_view_test::kBeta), u"中文beta"_s);
    }

    // A missing replacement string stands for a change of format only. The range is a location and
    // a length: {5, 10} runs from 5 up to 15 and crosses the title's end at 11, while {30, 2}
    // covers "be" in body text.
    void formatChangesAcrossATitleAreRefused()
    {
        DocTextView view;
        view.locksChapterTitles = true;
        view.loadDocument(editor_test::chainedDocument());
        QVERIFY(!view.shouldChangeText({5, 10}, std::nullopt));
        QVERIFY(view.shouldChangeText({doc_text_view_test::kBeta, 2}, std::nullopt));
        // Without the lock anything goes.
        view.locksChapterTitles = false;
        QVERIFY(view.shouldChangeText({5, 10}, std::nullopt));
    }

    // performEdit() gets the range and the replacement text for its decision, and the callback
    // makes the change. The callback writes a paragraph that claims the first title's origin, as a
    // copied title would; afterwards that paragraph must be plain body text and the real titles
    // must keep theirs.
    void aPastedTitleBecomesABodyParagraph()
    {
        DocTextView view;
        editor_test::TestDocHost host;
        view.setHost(&host);
        view.locksChapterTitles = true;
        view.loadDocument(editor_test::chainedDocument());
        // This is 17, the end of "alpha" just before its break.
        const int end = doc_text_view_test::kSecondTitle - 1;
        const bool accepted = view.performEdit({end, 0}, u"\nChapter one"_s, [&] {
            QTextCursor cursor(view.document());
            cursor.setPosition(end);
            QTextBlockFormat title;
            // The stored form lists kind, checked, level, origin, text style and spacing, with "-"
            // for none. This one is an h2 with origin -1000000, the same origin as the first
            // title.
            title.setProperty(blockProperty, u"h2|0|0|-1000000|-|0"_s);
            // insertBlock() gives this format to the new paragraph after the split, so "alpha"
            // keeps its own.
            cursor.insertBlock(title);
            cursor.insertText(u"Chapter one"_s);
        });
        QVERIFY(accepted);
        // Four paragraphs become five: the pasted one is number 2, and the second title moves from
        // 2 to 3 with its origin intact.
        QCOMPARE(view.document()->blockCount(), 5);
        QCOMPARE(*doc_text_view_test::infoOfBlock(view, 2), BlockInfo());
        QCOMPARE(doc_text_view_test::infoOfBlock(view, 3)->origin, -1000001);
        // The break, the text and the demotion reach the host as one change.
        QCOMPARE(host.textChanges, 1);
        // The demoted paragraph is styled as body text.
        QCOMPARE(view.document()->findBlockByNumber(2).begin().fragment().charFormat().font().pixelSize(), 16);
    }

    // The typing attributes are deliberately set to the second title's format while the caret is
    // in "beta". The typed letter must neither turn the paragraph into a title nor leave an origin
    // in the typing attributes.
    void typingNeverTakesATitleFormatIntoABodyParagraph()
    {
        DocTextView view;
        view.locksChapterTitles = true;
        view.loadDocument(editor_test::chainedDocument());
        doc_text_view_test::placeCaret(view, doc_text_view_test::kBeta);
        QTextCharFormat title = DocStyle::typingAttributes(*BlockInfo::parse(u"h2|0|0|-1000001|-|0"_s)).character;
        view.setTypingAttributes(title);
        QTest::keyClick(&view, Qt::Key_Y);
        QCOMPARE(view.plainString().mid(doc_text_view_test::kBeta), u"ybeta"_s);
        QCOMPARE(*doc_text_view_test::infoOfBlock(view, 3), BlockInfo());
        // value_or() lets typing attributes without a block format pass as well, since a default
        // BlockInfo has no origin.
        QVERIFY(!BlockInfo::parse(view.typingAttributes().property(blockProperty)).value_or(BlockInfo()).origin);
    }

    // With no characters to carry it, the paragraph's format lives in emptyTypingInfo, which
    // loading fills and setTypingAttributes() may replace. The first typed text then takes it
    // over.
    void anEmptyDocumentRemembersItsTypingFormat()
    {
        DocTextView view;
        view.loadDocument(editor_test::documentOf({editor_test::paragraph(DocBlock::Kind::h1, QString())}));
        QCOMPARE(view.emptyTypingInfo->kind, DocBlockKind::h1);
        // Typing attributes without a block format (a command cleared the text) keep the remembered one.
        view.setTypingAttributes(QTextCharFormat());
        QCOMPARE(BlockInfo::parse(view.typingAttributes().property(blockProperty))->kind, DocBlockKind::h1);
        // Ones that carry a format replace it.
        view.setTypingAttributes(DocStyle::typingAttributes(*BlockInfo::parse(u"todo|0|1|-|-|0"_s)).character);
        QCOMPARE(view.emptyTypingInfo->kind, DocBlockKind::todo);
        QTest::keyClicks(&view, u"milk"_s);
        const SummaryDocument document = view.currentDocument();
        QCOMPARE(document.blocks.size(), size_t(1));
        QCOMPARE(document.blocks[0].kind, DocBlockKind::todo);
        QCOMPARE(document.blocks[0].level, 1);
        QCOMPARE(document.blocks[0].plainText(), u"milk"_s);
    }

    void notesTypingIsCompact()
    {
        kit_test::useLook(u"dark"_s);
        DocTextView view;
        // The notes storage is attached before loading, so the loaded paragraph is already styled
        // by its compact rules.
        DocStyle::addNotesStorage(view.document());
        view.loadDocument(editor_test::documentOf({editor_test::paragraph(DocBlock::Kind::text, QString())}));
        QTextCharFormat heading = DocStyle::typingAttributes(*BlockInfo::parse(u"h1|0|0|-|-|0"_s)).character;
        heading.setProperty(italicProperty, true);
        view.setTypingAttributes(heading);
        const QTextCharFormat typing = view.typingAttributes();
        QVERIFY(!typing.hasProperty(typingRawProperty));
        // In the same dark look an h1 without notes storage is 27 pixels and DemiBold, as
        // typedTextIsStyledAsItsParagraph() checks. Here it is 26 and of normal weight, while the
        // italic that was asked for survives.
        QCOMPARE(typing.font().pixelSize(), 26);
        QCOMPARE(typing.font().weight(), int(QFont::Normal));
        QVERIFY(typing.font().italic());
        const QTextBlockFormat paragraph = view.document()->firstBlock().blockFormat();
        QCOMPARE(paragraph.lineHeight(), 1.0);
        QCOMPARE(paragraph.topMargin(), 0.0);
        QCOMPARE(paragraph.bottomMargin(), 6.0);
    }

    void typedTextIsStyledAsItsParagraph()
    {
        kit_test::useLook(u"dark"_s);
        DocTextView view;
        view.loadDocument(editor_test::documentOf({editor_test::paragraph(DocBlock::Kind::h1, u"Title"_s)}));
        doc_text_view_test::placeCaret(view, 5);
        QTest::keyClicks(&view, u"s!"_s);
        QTextCursor probe(view.document());
        // charFormat() describes the character before the cursor, so position 7 reads the "!"
        // typed last.
        probe.setPosition(7);
        QCOMPARE(probe.charFormat().font().pixelSize(), 27);
        QCOMPARE(probe.charFormat().font().weight(), int(QFont::DemiBold));
        QCOMPARE(view.currentDocument().blocks[0].plainText(), u"Titles!"_s);
    }

    void insetFollowsTheWidth_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("notes");
        QTest::addColumn<qreal>("inset");
        QTest::newRow("1000") << 1000 << false << 36.0;
        QTest::newRow("1180") << 1180 << false << 36.0;
        // The column stops growing at 1108: 1180 - 2 * 36 gives 1108, and at 1400 the rest is
        // split into (1400 - 1108) / 2 = 146 on each side. With a sideInset of 16 there is no such
        // limit, and the column at 1400 is 1368 wide.
        QTest::newRow("1400") << 1400 << false << 146.0;
        QTest::newRow("notes at 1400") << 1400 << true << 16.0;
        QTest::newRow("notes at 600") << 600 << true << 16.0;
    }
    void insetFollowsTheWidth()
    {
        QFETCH(int, width);
        QFETCH(bool, notes);
        QFETCH(qreal, inset);
        DocTextView view;
        // A scroll bar would take part of the width and upset the exact column width compared at
        // the end.
        view.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        if (notes)
            view.sideInset = 16;
        view.loadDocument(editor_test::documentOf({editor_test::paragraph(DocBlock::Kind::text, u"x"_s)}));
        view.resize(width, 300);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        QCOMPARE(view.currentInset(), inset);
        QCOMPARE(view.layoutManager().columnWidth(), width - 2 * inset);
    }

    void linkClicksGoToTheHost()
    {
        DocTextView view;
        editor_test::TestDocHost host;
        view.setHost(&host);
        // The text reads "see the site or 0:12", with the link at 4 to 11 and the citation at 16
        // to 19. The rectangles clicked below, from 6 and from 17, lie inside those runs and not
        // at their edges.
        view.loadDocument(editor_test::documentOf({editor_test::block(
            DocBlock::Kind::text, {DocRun{.text = u"see "_s}, DocRun{.text = u"the site"_s, .link = u"https://example.com"_s},
                                   DocRun{.text = u" or "_s}, DocRun{.text = u"0:12"_s, .segment = 12}})}));
        view.resize(600, 200);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        doc_text_view_test::placeCaret(view, 0);
        const QPoint onLink = view.rectForCharacters({6, 2}).center().toPoint();
        QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, onLink);
        // A run with a segment and no link also goes to the host, as a URL that carries the
        // segment number.
        const QPoint onCitation = view.rectForCharacters({17, 2}).center().toPoint();
        QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, onCitation);
        QCOMPARE(host.links, (QList<QUrl>{QUrl(u"https://example.com"_s), QUrl(u"pelko-seg:12"_s)}));
        // The click selects nothing and moves no caret.
        QCOMPARE(view.textCursor().position(), 0);
    }

    void caretIsTwoPointsWideAndBlinksAfterHalfASecond()
    {
        // The blink is timed by the shared clock, so a manual one lets the test step to exact
        // moments without waiting. It is installed before the view exists.
        auto clock = std::make_shared<ManualClock>();
        Clock::setShared(clock);
        DocTextView view;
        view.customCaret = true;
        view.applyTheme();
        view.loadDocument(editor_test::documentOf({editor_test::paragraph(DocBlock::Kind::text, u"Hello"_s)}));
        view.resize(500, 200);
        view.show();
        // The caret is expected to show only in a focused view, so the window is activated and
        // waited for before anything is checked.
        QApplication::setActiveWindow(&view);
        view.setFocus();
        QVERIFY(QTest::qWaitForWindowActive(&view));
        doc_text_view_test::placeCaret(view, 2);
        QCoreApplication::processEvents();
        DocCaret *caret = view.caret();
        QVERIFY(caret->isVisible());
        QCOMPARE(caret->width(), 2);
        // Widget geometry is in whole pixels while caretRect() may be fractional, hence the
        // half-pixel tolerance.
        QVERIFY(qAbs(caret->geometry().left() - view.caretRect()->left()) <= 0.5);
        clock->advance(Milliseconds(499));
        QCOMPARE(caret->opacity(), 1.0);
        clock->advance(Milliseconds(600)); // 1.099 s: in the off half of the first blink
        QCOMPARE(caret->opacity(), 0.0);
        doc_text_view_test::placeCaret(view, 3); // a move makes it solid again
        QCoreApplication::processEvents();
        QCOMPARE(caret->opacity(), 1.0);
        // A selection from 1 to 4 hides the caret altogether.
        doc_text_view_test::placeCaret(view, 4, 1);
        QCoreApplication::processEvents();
        QVERIFY(!caret->isVisible());
    }

    // Elapsed time counts from the last moment the caret became solid. The rows at 1003 and 1533
    // hit the middle of a fade, where the opacity is about one half.
    void blinkKeyframes_data()
    {
        QTest::addColumn<int>("elapsed");
        QTest::addColumn<qreal>("opacity");
        QTest::newRow("solid") << 0 << 1.0;
        QTest::newRow("still solid") << 499 << 1.0;
        QTest::newRow("on") << 900 << 1.0;
        QTest::newRow("fading out") << 1003 << 0.5;
        QTest::newRow("off") << 1200 << 0.0;
        QTest::newRow("fading in") << 1533 << 0.5;
        QTest::newRow("on again") << 1600 << 1.0;
    }
    void blinkKeyframes()
    {
        QFETCH(int, elapsed);
        QFETCH(qreal, opacity);
        // Opacity changes quickly during a fade and the rows use whole milliseconds, so a small
        // tolerance is allowed.
        QVERIFY(qAbs(DocCaret::blinkOpacity(Milliseconds(elapsed)) - opacity) < 0.02);
    }

    void darkLookRestylesOnceKeepingTheSelection()
    {
        DocTextView view;
        view.loadDocument(editor_test::everyKindDocument(false));
        doc_text_view_test::placeCaret(view, 20, 10);
        kit_test::useLook(u"dark"_s);
        // The new look may reach the view only after events have run, so this polls. The checks
        // after it rely on the restyling being finished.
        QTRY_COMPARE(view.appliedSizeDelta, 1.0);
        QCOMPARE(view.document()->findBlockByNumber(1).begin().fragment().charFormat().font().pixelSize(), 27);
        // The anchor and the caret are compared separately, so a selection restored with its ends
        // swapped would be caught.
        QCOMPARE(view.textCursor().anchor(), 10);
        QCOMPARE(view.textCursor().position(), 20);
    }

    void handleSitsBesideTheParagraphUnderThePointer()
    {
        DocTextView view;
        view.loadDocument(editor_test::everyKindDocument(false));
        view.resize(800, 900);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        const QTextBlock heading = view.document()->findBlockByNumber(1);
        // The first character's line gives the height to point at, which keeps the test
        // independent of fonts and paragraph margins.
        const QRectF line = view.firstLineRect({heading.position(), 1});
        // In the side margin, the pointer still finds the paragraph.
        view.updateHover(QPointF(5, line.center().y()));
        QVERIFY(view.handle()->isVisible());
        QCOMPARE(view.handle()->geometry().left(), 8); // half-way into the 36-point margin
        QCOMPARE(view.handle()->paragraph->location, heading.position());
        QVERIFY(qAbs(view.handle()->geometry().center().y() - line.center().y()) < 8);
        // Far below any text: no paragraph, no handle.
        view.updateHover(QPointF(300, 5000));
        QVERIFY(!view.handle()->isVisible());
        // With the flag off, even a pointer right on the heading's line brings up no handle.
        view.showsBlockHandle = false;
        view.updateHover(QPointF(300, line.center().y()));
        QVERIFY(!view.handle()->isVisible());
    }

    void pointerInTheMarginFindsTheParagraph()
    {
        DocTextView view;
        view.loadDocument(editor_test::everyKindDocument(false));
        view.resize(800, 900);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        const QTextBlock heading = view.document()->findBlockByNumber(3);
        const QRectF line = view.firstLineRect({heading.position(), 1});
        // The left margin belongs to the view, outside its viewport: the move still reaches the text.
        QTest::mouseMove(&view, QPoint(30, int(line.center().y())));
        QTRY_VERIFY(view.handle()->isVisible());
        QCOMPARE(view.handle()->paragraph->location, heading.position());
        // A click in the margin puts the caret on that line.
        QTest::mouseClick(&view, Qt::LeftButton, {}, QPoint(20, int(line.center().y())));
        QCOMPARE(view.textCursor().block().blockNumber(), 3);
    }

    // Queries on an empty view, or past the end of a text, must answer with an empty range, an
    // empty rectangle or no value.
    void geometricQueriesAnswerNothingOutsideTheText()
    {
        DocTextView view;
        // The cast selects the overload that takes a character position; the other takes a point.
        QCOMPARE(view.paragraphRange(qsizetype(5)), (TextRange{0, 0}));
        QVERIFY(!view.paragraphRange(QPointF(10, 10)));
        QCOMPARE(view.rectForCharacters({0, 3}), QRectF());
        QCOMPARE(view.firstLineRect({4, 1}), QRectF());
        QVERIFY(!view.isOverText(QPointF(10, 10)));
        QVERIFY(!view.blockOrigin(0));
        view.loadDocument(editor_test::chainedDocument());
        // A range includes the paragraph's break: "alpha" is 5 characters, plus 1.
        QCOMPARE(view.paragraphRange(qsizetype(14)), (TextRange{12, 6}));
        // A position past the end falls back to the last paragraph, which has no break to count
        // and so is 4 long.
        QCOMPARE(view.paragraphRange(qsizetype(500)), (TextRange{30, 4}));
        // Position 20 is inside the second title, which runs from 18 to 28.
        QCOMPARE(view.blockOrigin(20), -1000001);
        QVERIFY(!view.blockOrigin(34));
    }

    void oneUndoTakesBackAKeystrokeWithItsLooks()
    {
        DocTextView view;
        view.loadDocument(editor_test::documentOf({editor_test::paragraph(DocBlock::Kind::h2, u"Plan"_s)}));
        // At this width the inset is 146 and not the minimum of 36, so the check below also covers
        // a widened margin.
        view.resize(1400, 300);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        // Loading, styling and the inset are no steps of their own.
        QCOMPARE(view.document()->availableUndoSteps(), 0);
        doc_text_view_test::placeCaret(view, 4);
        QTest::keyClick(&view, Qt::Key_S);
        // The letter and its styling have to form one step; otherwise a single undo would leave
        // half of the keystroke behind.
        QCOMPARE(view.document()->availableUndoSteps(), 1);
        view.undo();
        QCOMPARE(view.plainString(), u"Plan"_s);
        QCOMPARE(view.document()->availableUndoSteps(), 0);
    }

    void foreignDocumentsNeverBreakTheView()
    {
        // Values no editor of ours writes, as a document from another device might hold them.
        AttributedText text;
        // The level is far beyond a 32-bit integer, so reading it must cope with overflow.
        text.append(u"deep"_s, {{u"pelko.doc.block"_s, u"bullet|0|999999999999|-|-|0"_s}});
        text.append(u"\n"_s, {{u"pelko.doc.block"_s, u"bullet|0|999999999999|-|-|0"_s}});
        // Here the level is negative, the origin is not a number, the text style is unknown, the
        // spacing is huge and the font size is below zero.
        text.append(u"negative"_s, {{u"pelko.doc.block"_s, u"numbered|1|-7|x|h9|99999999"_s}, {u"pelko.doc.size"_s, -40.0}});
        // The block format is a number where a string is expected.
        text.append(u"\n"_s, {{u"pelko.doc.block"_s, 12}});
        text.append(u"sized"_s, {{u"pelko.doc.size"_s, 1e300}, {u"pelko.doc.segment"_s, u"x"_s}, {u"pelko.doc.link"_s, u"::"_s}});
        DocTextView view;
        // The text is put straight into the document instead of going through loadDocument(), so
        // the styling, layout and painting below meet these raw values.
        DocTextDocument::setAttributedText(view.document(), text);
        DocStyle::apply(view.document(), 0, view.textLength(), false);
        view.resize(500, 400);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        QVERIFY(!view.grab().isNull());
        view.updateHover(QPointF(40, 10));
        // Two line breaks make three paragraphs, and none is dropped for its odd format.
        QCOMPARE(view.currentDocument().blocks.size(), size_t(3));
    }

    void placeholderShowsOnlyWhileEmpty()
    {
        DocTextView view;
        view.placeholderText = u"Write something"_s;
        view.loadDocument(editor_test::documentOf({editor_test::paragraph(DocBlock::Kind::text, QString())}));
        view.resize(400, 120);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        // Counts the pixels in the top left 200 by 24 area that differ from the bottom right
        // pixel, which is taken as the background because no text reaches it.
        const auto inkInFirstLine = [&] {
            const QImage image = view.viewport()->grab().toImage();
            const QRgb ground = image.pixel(image.width() - 1, image.height() - 1);
            int ink = 0;
            for (int y = 0; y < 24; ++y)
                for (int x = 0; x < 200; ++x)
                    ink += image.pixel(x, y) != ground ? 1 : 0;
            return ink;
        };
        QVERIFY(inkInFirstLine() > 150);
        // Typing a letter and deleting it again has to bring the placeholder back.
        QTest::keyClick(&view, Qt::Key_A);
        QTest::keyClick(&view, Qt::Key_Backspace);
        QVERIFY(view.document()->isEmpty());
        QVERIFY(inkInFirstLine() > 150);
        QTest::keyClicks(&view, u"...."_s);
        view.selectAll();
        // The cursor is a temporary copy, but it works on the view's own document, so the text is
        // really removed.
        view.textCursor().removeSelectedText();
        QTest::keyClicks(&view, u"."_s);
        QVERIFY2(inkInFirstLine() < 80, qPrintable(QString::number(inkInFirstLine()) + view.plainString())); // a dot and the caret
    }

    void floatingOverlaysCountOnlyInTheirActiveRects()
    {
        class Toolbar : public QWidget, public FloatingOverlay
        {
        public:
            using QWidget::QWidget;
            // The rectangle is in the toolbar's own coordinates. With the toolbar at (100, 100) it
            // covers 100 to 150 by 100 to 120 in the viewport.
            QList<QRectF> activeRects() const override { return {QRectF(0, 0, 50, 20)}; }
        };
        DocTextView view;
        view.resize(400, 300);
        auto *toolbar = new Toolbar(view.viewport());
        toolbar->setGeometry(100, 100, 200, 80);
        toolbar->show();
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        QVERIFY(view.isOverFloatingOverlay(QPointF(110, 110)));
        // This point is inside the toolbar, at (150, 50) in its own coordinates, but outside the
        // active rectangle.
        QVERIFY(!view.isOverFloatingOverlay(QPointF(250, 150)));
        // A child that does not implement FloatingOverlay counts with its whole area.
        auto *plain = new QWidget(view.viewport());
        plain->setGeometry(10, 200, 30, 30);
        plain->show();
        QVERIFY(view.isOverFloatingOverlay(QPointF(20, 210)));
        QVERIFY(!view.isOverFloatingOverlay(QPointF(5, 5)));
    }

    void themeChangesRecolourLinks()
    {
        DocTextView view;
        view.loadDocument(editor_test::documentOf({editor_test::block(
            DocBlock::Kind::text, {DocRun{.text = u"site"_s, .link = u"https://example.com"_s}})}));
        ThemeStore::shared().adopt(ColorTheme::theme(u"Sage"), Date::now());
        const QColor sage = view.document()->firstBlock().begin().fragment().charFormat().foreground().color();
        // The default theme is put back before either comparison, because cleanup() does not reset
        // the theme and a failed check leaves the function at once.
        ThemeStore::shared().adopt(ColorTheme::theme(ColorTheme::kDefaultId), Date::now());
        QCOMPARE(sage, QColor(0x4E7D6A));
        QCOMPARE(view.document()->firstBlock().begin().fragment().charFormat().foreground().color(), DocStyle::accent().light());
    }

    void viewRoundTripKeepsTheDocument()
    {
        DocTextView view;
        const SummaryDocument document = editor_test::everyKindDocument(true);
        view.loadDocument(document);
        // The canonical form compares the blocks by content, so a property lost or added in the
        // round trip shows up.
        QCOMPARE(SummaryDocument::canonicalJSON(view.currentDocument().blocks), SummaryDocument::canonicalJSON(document.blocks));
    }
};

PELKO_TEST(DocTextViewTest)

} // namespace pelko

#include "tst_doc_text_view.moc"

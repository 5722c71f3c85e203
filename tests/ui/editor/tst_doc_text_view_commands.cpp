/*
 * Checks what editing commands, keys, the clipboard and the mouse do to a DocTextView's paragraphs
 * and text runs. Cases that need focus, keys or clicks use ShownView, which pairs a visible view
 * with a counting host; cases that only call commands use a bare DocTextView. Results are compared
 * in short forms: signature() for one paragraph, blocksOf() for the whole document and
 * typingInfo() for the format the next typed character will take. cleanup() resets the clock and
 * the look; the clipboard and the snackbar are shared too, and the cases that use them fill or
 * clear them on their own.
 */
#include "support/log_capture.h"
#include "support/test_registry.h"
#include "core/clock.h"
#include "core/snackbar_center.h"
#include "ui/editor/doc_text_document.h"
#include "ui/editor/doc_text_view.h"
#include "ui/editor/editor_fixtures.h"
#include "ui/editor/editor_key.h"
#include "ui/editor/rtf_reader.h"
#include "ui/editor/test_doc_host.h"
#include "ui/kit/kit_looks.h"

#include <QApplication>
#include <QClipboard>
#include <QImage>
#include <QMouseEvent>
#include <QMimeData>
#include <QTest>
#include <QTextBlock>

using namespace Qt::StringLiterals;


namespace pelko {
namespace doc_text_view_commands_test {

using Kind = DocBlock::Kind;

// A negative anchor gives a bare caret. Otherwise the anchor may lie on either side: (0, 1)
// selects the first character with the caret in front of it.
void placeCaret(DocTextView &view, int position, int anchor = -1)
{
    QTextCursor cursor = view.textCursor();
    // The anchor goes first because this call moves both ends of the cursor; the KeepAnchor move
    // then leaves it in place.
    cursor.setPosition(anchor < 0 ? position : anchor);
    if (anchor >= 0)
        cursor.setPosition(position, QTextCursor::KeepAnchor);
    // The cursor above is a copy, so the view changes only here.
    view.setTextCursor(cursor);
}

// A paragraph without a stored format reads as a default BlockInfo, that is plain text at level 0,
// so callers can compare it without checking for a value.
BlockInfo infoOf(const DocTextView &view, int number)
{
    return DocStyle::blockInfo(view.document()->findBlockByNumber(number)).value_or(BlockInfo());
}

// The document's blocks in their stored form, which compares by value.
QString blocksOf(const DocTextView &view)
{
    return SummaryDocument::canonicalJSON(view.currentDocument().blocks);
}

// Reads the format waiting for the next typed character, which can differ from that of the
// paragraph when the line is empty.
BlockInfo typingInfo(const DocTextView &view)
{
    return BlockInfo::parse(view.typingAttributes().property(blockProperty)).value_or(BlockInfo());
}

// A shown, focused editor, so that key presses and clicks reach it as a user's would.
struct ShownView {
    // keepsStyle chooses the notes behaviour of Return and Tab. It and the host are set before
    // loading, and the constructor returns only after waiting for the window, so geometry and
    // focus can be used straight away.
    explicit ShownView(const SummaryDocument &document, bool keepsStyle = false)
    {
        view.resize(700, 500);
        view.keepsStyleOnEnter = keepsStyle;
        view.setHost(&host);
        view.loadDocument(document);
        view.show();
        view.activateWindow();
        view.setFocus();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
    }
    // The host is declared before the view and is therefore destroyed after it, so the pointer
    // given to setHost() stays valid for the view's whole life.
    editor_test::TestDocHost host;
    DocTextView view;
};

// Counts the presses of one button a widget gets.
class PressCounter : public QObject
{
public:
    explicit PressCounter(Qt::MouseButton button) : m_button(button) {}
    int presses = 0;

protected:
    // Watches without interfering: returning false passes the event on to the widget as usual. A
    // double click has its own event type and is not counted as a press.
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::MouseButtonPress && static_cast<QMouseEvent *>(event)->button() == m_button)
            ++presses;
        return false;
    }

private:
    Qt::MouseButton m_button;
};

} // namespace doc_text_view_commands_test

// Slots ending in _data supply the rows for the slot of the same name. The .moc include at the end
// of the file is needed because the class uses Q_OBJECT in a .cpp file.
class DocTextViewCommandsTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Also runs between data rows, so a row never starts with the look or clock an earlier one
    // left.
    void cleanup()
    {
        Clock::setShared(nullptr);
        kit_test::useLook(u"light"_s);
    }

    void blockCommandInAnEmptyDocumentSetsOnlyTheTypingFormat()
    {
        using namespace doc_text_view_commands_test;
        // An empty SummaryDocument leaves the view without any text, so there is no paragraph
        // content a block command could change.
        ShownView shown(SummaryDocument{});
        DocTextView &view = shown.view;
        view.turnInto(Kind::bullet);
        QCOMPARE(view.plainString(), QString());
        QCOMPARE(typingInfo(view).kind, Kind::bullet);
        // The host hears nothing, because a typing format alone is not a change of the document.
        QCOMPARE(shown.host.textChanges, 0);
        QTest::keyClicks(&view, u"x"_s);
        QCOMPARE(view.plainString(), u"x"_s);
        QCOMPARE(infoOf(view, 0).kind, Kind::bullet);
        // The marker the layout manager draws left of the column.
        const QImage before = view.viewport()->grab().toImage();
        view.turnInto(Kind::text);
        const QImage after = view.viewport()->grab().toImage();
        // The text column starts at this x, so anything drawn to its left is a marker and not
        // text.
        const int column = int(view.containerOrigin().x());
        // The strip left of the column is compared with and without the bullet. Its width is kept
        // at 1 or more, as a strip of no width would have no pixels to compare.
        QVERIFY(before.copy(0, 0, std::max(column, 1), 40) != after.copy(0, 0, std::max(column, 1), 40));
    }

    // The last line is empty and holds no character that could carry a format, so commands there
    // act on the typing format. They must not reach back to the heading above, which owns the
    // break before the caret.
    void blockCommandOnTheOpenLastLine()
    {
        using namespace doc_text_view_commands_test;
        ShownView shown(editor_test::documentOf({editor_test::paragraph(Kind::h2, u"abc"_s), editor_test::paragraph(Kind::text, u""_s)}));
        DocTextView &view = shown.view;
        // "abc" fills 0 to 2 and its break is 3, so 4 is the start of the empty last line.
        placeCaret(view, 4);
        const QString before = blocksOf(view);
        view.setListKind(Kind(Kind::todo));
        QCOMPARE(infoOf(view, 0).kind, Kind::h2);
        QCOMPARE(typingInfo(view).kind, Kind::todo);
        QCOMPARE(view.plainString(), u"abc\n"_s);
        // Backspace on that line takes the list away again, and only there.
        QTest::keyClick(&view, Qt::Key_Backspace);
        // Backspace gives up the list before it deletes anything, so the heading's break is still
        // there and the document is unchanged.
        QCOMPARE(typingInfo(view).kind, Kind::text);
        QCOMPARE(blocksOf(view), before);
        // The typed letter turns the pending format into a real paragraph of that kind.
        view.turnInto(Kind::numbered);
        QTest::keyClicks(&view, u"x"_s);
        QCOMPARE(view.plainString(), u"abc\nx"_s);
        QCOMPARE(infoOf(view, 1).kind, Kind::numbered);
        QCOMPARE(infoOf(view, 0).kind, Kind::h2);
    }

    // Signatures list kind, checked, level, origin, text style and spacing, with "-" for none. An
    // empty second signature means that Return changed the paragraph in place instead of splitting
    // it.
    void returnFollowsTheParagraphRules_data()
    {
        QTest::addColumn<DocBlock>("paragraph");
        QTest::addColumn<bool>("keepsStyle");
        QTest::addColumn<QString>("afterFirst");  // signature of the first paragraph after Return
        QTest::addColumn<QString>("afterSecond"); // of the new one, empty when no line is inserted
        using editor_test::block;
        using editor_test::paragraph;
        using Kind = DocBlock::Kind;
        // A heading is not continued: the paragraph after it is plain text.
        QTest::newRow("h2 gives text") << paragraph(Kind::h2, u"Title"_s) << false << u"h2|0|0|-|-|0"_s << u"text|0|0|-|-|0"_s;
        // In a list the kind is carried on and so is the text style, here h3 in the fifth field.
        QTest::newRow("numbered h3 keeps its style") << block(Kind::numbered, {DocRun{.text = u"one"_s}}, 0, Kind::h3) << false
                                                     << u"numbered|0|0|-|h3|0"_s << u"numbered|0|0|-|h3|0"_s;
        // With keepsStyle on, the list goes on but the new item loses its h3.
        QTest::newRow("numbered h3 in notes drops it") << block(Kind::numbered, {DocRun{.text = u"one"_s}}, 0, Kind::h3) << true
                                                       << u"numbered|0|0|-|h3|0"_s << u"numbered|0|0|-|-|0"_s;
        // The checked mark stays with the finished item. The new one is open and keeps level 1.
        QTest::newRow("checked to-do gives an open one") << block(Kind::todo, {DocRun{.text = u"do"_s}}, 1, {}, true) << false
                                                         << u"todo|1|1|-|-|0"_s << u"todo|0|1|-|-|0"_s;
        // Return in an empty item is the way out of a list, so no line is added.
        QTest::newRow("empty bullet leaves the list") << paragraph(Kind::bullet, u""_s) << false << u"text|0|0|-|-|0"_s << QString();
        // The item holds a single space, which still counts as empty. Leaving the list turns its
        // h2 text style back into the paragraph's kind.
        QTest::newRow("empty h2 bullet gives the heading back") << block(Kind::bullet, {DocRun{.text = u" "_s}}, 0, Kind::h2) << false
                                                                << u"h2|0|0|-|-|0"_s << QString();
        // A nested empty item goes up one level first, from 2 to 1, and remains a bullet.
        QTest::newRow("empty bullet at level 2 steps out") << paragraph(Kind::bullet, u""_s, 2) << false << u"bullet|0|1|-|-|0"_s << QString();
        // With keepsStyle on, indented plain text steps out in the same way as a list item.
        QTest::newRow("empty indented text in notes steps out") << paragraph(Kind::text, u""_s, 2) << true << u"text|0|1|-|-|0"_s << QString();
    }
    void returnFollowsTheParagraphRules()
    {
        using namespace doc_text_view_commands_test;
        QFETCH(DocBlock, paragraph);
        QFETCH(bool, keepsStyle);
        QFETCH(QString, afterFirst);
        QFETCH(QString, afterSecond);
        // A paragraph after it, so the caret is never on the open last line.
        ShownView shown(editor_test::documentOf({paragraph, editor_test::paragraph(Kind::text, u"tail"_s)}), keepsStyle);
        DocTextView &view = shown.view;
        // length() counts the paragraph's break, so one less is the end of its text: "Title" has
        // length 6 and the caret goes to 5.
        placeCaret(view, int(view.document()->firstBlock().length() - 1));
        QTest::keyClick(&view, Qt::Key_Return);
        QCOMPARE(infoOf(view, 0).signature(), afterFirst);
        // Two paragraphs are the loaded one and the tail, so no line was inserted; otherwise there
        // are three and the caret has moved into the new one.
        if (afterSecond.isEmpty()) {
            QCOMPARE(view.document()->blockCount(), 2);
        } else {
            QCOMPARE(view.document()->blockCount(), 3);
            QCOMPARE(infoOf(view, 1).signature(), afterSecond);
            QCOMPARE(view.textCursor().blockNumber(), 1);
        }
    }

    // There is no tail paragraph here, so after Return the caret stands on an empty last line
    // whose format is only pending. The typed word must make it plain text and must not pick up
    // the heading.
    void returnAtTheEndOfTheText()
    {
        using namespace doc_text_view_commands_test;
        ShownView shown(editor_test::documentOf({editor_test::paragraph(Kind::h2, u"Title"_s)}));
        DocTextView &view = shown.view;
        placeCaret(view, 5);
        QTest::keyClick(&view, Qt::Key_Return);
        QTest::keyClicks(&view, u"body"_s);
        QCOMPARE(view.plainString(), u"Title\nbody"_s);
        QCOMPARE(infoOf(view, 1).kind, Kind::text);
        QCOMPARE(infoOf(view, 0).kind, Kind::h2);
    }

    // Levels run from 0 to 4 and Tab or Shift-Tab at a limit changes nothing. Where indenting does
    // not apply, Tab inserts a tab character and the level stays 0.
    void tabIndentsListsAndNotesText_data()
    {
        QTest::addColumn<DocBlock>("paragraph");
        QTest::addColumn<bool>("keepsStyle");
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("level");
        using editor_test::paragraph;
        using Kind = DocBlock::Kind;
        QTest::newRow("text gets a tab") << paragraph(Kind::text, u"ab"_s) << false << int(Qt::Key_Tab) << u"\tab"_s << 0;
        // The same paragraph as in the row before, but with keepsStyle on the level rises and the
        // text is left alone.
        QTest::newRow("notes text is indented") << paragraph(Kind::text, u"ab"_s) << true << int(Qt::Key_Tab) << u"ab"_s << 1;
        QTest::newRow("bullet is indented") << paragraph(Kind::bullet, u"ab"_s, 1) << false << int(Qt::Key_Tab) << u"ab"_s << 2;
        QTest::newRow("bullet stops at 4") << paragraph(Kind::bullet, u"ab"_s, 4) << false << int(Qt::Key_Tab) << u"ab"_s << 4;
        QTest::newRow("Shift-Tab outdents") << paragraph(Kind::todo, u"ab"_s, 2) << false << int(Qt::Key_Backtab) << u"ab"_s << 1;
        QTest::newRow("Shift-Tab stops at 0") << paragraph(Kind::bullet, u"ab"_s) << false << int(Qt::Key_Backtab) << u"ab"_s << 0;
        // Even with keepsStyle on, a quote is not indented.
        QTest::newRow("quote gets a tab") << paragraph(Kind::quote, u"ab"_s) << true << int(Qt::Key_Tab) << u"\tab"_s << 0;
    }
    void tabIndentsListsAndNotesText()
    {
        using namespace doc_text_view_commands_test;
        QFETCH(DocBlock, paragraph);
        QFETCH(bool, keepsStyle);
        QFETCH(int, key);
        QFETCH(QString, text);
        QFETCH(int, level);
        ShownView shown(editor_test::documentOf({paragraph}), keepsStyle);
        placeCaret(shown.view, 0);
        // Shift-Tab reaches a widget as Key_Backtab with Shift held, so the modifier goes with
        // that key only.
        QTest::keyClick(&shown.view, Qt::Key(key), key == Qt::Key_Backtab ? Qt::ShiftModifier : Qt::NoModifier);
        QCOMPARE(shown.view.plainString(), text);
        QCOMPARE(infoOf(shown.view, 0).level, level);
    }

    void backspaceAtAParagraphStart()
    {
        using namespace doc_text_view_commands_test;
        ShownView shown(editor_test::documentOf({editor_test::paragraph(Kind::text, u"one"_s),
                                                 editor_test::paragraph(Kind::bullet, u"two"_s)}));
        DocTextView &view = shown.view;
        // Position 4 is the start of "two", right after the break at 3.
        placeCaret(view, 4);
        QTest::keyClick(&view, Qt::Key_Backspace);
        QCOMPARE(view.plainString(), u"one\ntwo"_s);
        // The first Backspace only removes the list and keeps the break. Once the paragraph is
        // plain text, the second one joins it to the line above.
        QCOMPARE(infoOf(view, 1).kind, Kind::text);
        QTest::keyClick(&view, Qt::Key_Backspace);
        QCOMPARE(view.plainString(), u"onetwo"_s);
    }

    // Each row runs one command on the first paragraph and gives the signature expected
    // afterwards.
    void blockCommandRules_data()
    {
        QTest::addColumn<DocBlock>("paragraph");
        QTest::addColumn<int>("command");
        QTest::addColumn<QString>("after");
        using editor_test::block;
        using editor_test::paragraph;
        using Kind = DocBlock::Kind;
        // 0 turnInto todo, 1 setTextStyle h2, 2 setListKind bullet, 3 leave the list, 4 spacing +1, 5 spacing -1
        QTest::newRow("checked to-do stays checked") << block(Kind::todo, {DocRun{.text = u"x"_s}}, 2, {}, true) << 0 << u"todo|1|2|-|-|0"_s;
        // A list item stays in its list: the heading goes into the fifth field as a text style and
        // the kind is untouched.
        QTest::newRow("text style of a list item") << paragraph(Kind::bullet, u"x"_s, 1) << 1 << u"bullet|0|1|-|h2|0"_s;
        QTest::newRow("text style of a quote") << paragraph(Kind::quote, u"x"_s) << 1 << u"quote|0|0|-|h2|0"_s;
        // Code takes no text style, so the paragraph itself becomes the heading.
        QTest::newRow("text style of a code block") << paragraph(Kind::code, u"x"_s) << 1 << u"h2|0|0|-|-|0"_s;
        // The other way round, a heading that joins a list keeps its look as the text style of the
        // item.
        QTest::newRow("heading into a bullet") << paragraph(Kind::h3, u"x"_s) << 2 << u"bullet|0|0|-|h3|0"_s;
        // Leaving the list turns the text style into the kind and drops the level from 2 to 0.
        QTest::newRow("styled bullet out of the list") << block(Kind::bullet, {DocRun{.text = u"x"_s}}, 2, Kind::h3) << 3 << u"h3|0|0|-|-|0"_s;
        // paragraph() takes no spacing, so a small lambda builds the block and sets it. One step
        // up from 8 must stay at 8.
        QTest::newRow("spacing stops at 8") << [] { DocBlock b = editor_test::paragraph(Kind::text, u"x"_s); b.spacing = 8; return b; }() << 4 << u"text|0|0|-|-|8"_s;
        QTest::newRow("spacing stops at -2") << [] { DocBlock b = editor_test::paragraph(Kind::text, u"x"_s); b.spacing = -2; return b; }() << 5 << u"text|0|0|-|-|-2"_s;
    }
    void blockCommandRules()
    {
        using namespace doc_text_view_commands_test;
        QFETCH(DocBlock, paragraph);
        QFETCH(int, command);
        QFETCH(QString, after);
        DocTextView view;
        view.loadDocument(editor_test::documentOf({paragraph, editor_test::paragraph(Kind::text, u"tail"_s)}));
        // Selects the first character from behind, and the command must keep that selection. The
        // tail paragraph lies outside it and must keep its format.
        placeCaret(view, 0, 1);
        switch (command) {
        case 0: view.turnInto(Kind::todo); break;
        case 1: view.setTextStyle(Kind::h2); break;
        case 2: view.setListKind(Kind(Kind::bullet)); break;
        case 3: view.setListKind(std::nullopt); break;
        case 4: view.stepSpacing(1); break;
        case 5: view.stepSpacing(-1); break;
        }
        QCOMPARE(infoOf(view, 0).signature(), after);
        QCOMPARE(infoOf(view, 1).signature(), u"text|0|0|-|-|0"_s);
        QCOMPARE(view.textCursor().selectionStart(), 0);
        QCOMPARE(view.textCursor().selectionEnd(), 1);
    }

    // Each row makes one change, possibly built from several edits inside, and a single undo() has
    // to restore the document exactly.
    void everyCommandIsOneUndoStep_data()
    {
        QTest::addColumn<int>("command");
        QTest::newRow("turnInto") << 0;
        QTest::newRow("bold") << 1;
        QTest::newRow("italic") << 2;
        QTest::newRow("font size") << 3;
        QTest::newRow("Return") << 4;
        QTest::newRow("Tab in a list") << 5;
        QTest::newRow("paste") << 6;
    }
    void everyCommandIsOneUndoStep()
    {
        using namespace doc_text_view_commands_test;
        QFETCH(int, command);
        ShownView shown(editor_test::everyKindDocument(false));
        DocTextView &view = shown.view;
        const QString before = blocksOf(view);
        // Positions are taken from the paragraph itself, so the test does not depend on the length
        // of the text before it.
        const int bullet = view.document()->findBlockByNumber(4).position();
        placeCaret(view, bullet + 2, bullet + 6);
        // The clipboard is filled for each row, though only the paste reads it.
        QApplication::clipboard()->setText(u"pasted"_s);
        switch (command) {
        case 0: view.turnInto(Kind::quote); break;
        case 1: QTest::keyClick(&view, Qt::Key_B, Qt::ControlModifier); break;
        case 2: QTest::keyClick(&view, Qt::Key_I, Qt::ControlModifier); break;
        case 3: view.stepFontSize(2); break;
        // Return over a selection both removes text and splits the paragraph, and the two still
        // have to be a single step.
        case 4: QTest::keyClick(&view, Qt::Key_Return); break;
        // The selection is replaced by a caret at the start of the item, so Tab changes its level.
        case 5: placeCaret(view, bullet); QTest::keyClick(&view, Qt::Key_Tab); break;
        case 6: QTest::keyClick(&view, Qt::Key_V, Qt::ControlModifier); break;
        }
        // Without this check a command that did nothing would pass, since the undo would have
        // nothing to restore.
        QVERIFY(blocksOf(view) != before);
        view.undo();
        QCOMPARE(blocksOf(view), before);
    }

    // Rows with a key change the format between from and to; rows with key 0 type text there
    // instead. The expected caret is the end of the changed part.
    void redoPutsTheCaretWithinTheText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("to");
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("caret");
        // The sentence is 23 characters long, so the range from 15 to 23 reaches the very end of
        // the text.
        QTest::newRow("bold, the last word") << u"We planned the release."_s << 15 << 23 << int(Qt::Key_B) << QString() << 23;
        QTest::newRow("italic, the last word") << u"We planned the release."_s << 15 << 23 << int(Qt::Key_I) << QString() << 23;
        QTest::newRow("bold, the whole text") << u"Bring a map."_s << 0 << 12 << int(Qt::Key_B) << QString() << 12;
        // This range ends at 7, well inside the text, for contrast with the rows that touch the
        // end.
        QTest::newRow("bold, a word inside") << u"Bring a map."_s << 6 << 7 << int(Qt::Key_B) << QString() << 7;
        // Four characters typed at 12 put the caret at 16.
        QTest::newRow("typing at the end") << u"Bring a map."_s << 12 << 12 << 0 << u" Now"_s << 16;
        // The one letter at 6 is replaced by three, so redo leaves the caret at 6 + 3 = 9.
        QTest::newRow("typing over a word") << u"Bring a map."_s << 6 << 7 << 0 << u"the"_s << 9;
    }
    // Redoing a step leaves the caret at the end of what it changed. A format change that reaches the end of the
    // text used to put it at the start, with Qt warning of a position past the end.
    void redoPutsTheCaretWithinTheText()
    {
        using namespace doc_text_view_commands_test;
        QFETCH(QString, text);
        QFETCH(int, from);
        QFETCH(int, to);
        QFETCH(int, key);
        QFETCH(QString, typed);
        QFETCH(int, caret);
        ShownView shown(editor_test::documentOf({editor_test::paragraph(Kind::text, text)}));
        DocTextView &view = shown.view;
        const test::LogCapture log;
        // The caret goes to the far end and the anchor to the near one. When both are equal, this
        // is a plain caret.
        placeCaret(view, to, from);
        const QString before = blocksOf(view);
        if (typed.isEmpty())
            QTest::keyClick(&view, Qt::Key(key), Qt::ControlModifier);
        else
            QTest::keyClicks(&view, typed);
        const QString changed = blocksOf(view);
        QVERIFY(changed != before);
        QTest::keyClick(&view, Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(blocksOf(view), before);
        // Redo is Ctrl+Shift+Z. The document is compared before the caret, so a wrong caret is
        // reported only when the redo itself worked.
        QTest::keyClick(&view, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
        QCOMPARE(blocksOf(view), changed);
        QCOMPARE(view.textCursor().position(), caret);
        QVERIFY2(test::LogCapture::warnings().isEmpty(), qPrintable(test::LogCapture::warnings().join(u'\n')));
    }

    // A command that touches a locked title is refused as a whole, not applied to the unlocked
    // part of the selection. Selection and typing format have to stay as they were too, or the
    // next typed letter would show the refused change.
    void refusedCommandsChangeNothing()
    {
        using namespace doc_text_view_commands_test;
        DocTextView view;
        view.locksChapterTitles = true;
        view.loadDocument(editor_test::chainedDocument());
        placeCaret(view, 14, 5); // from inside chapter one's title into "alpha"
        const QString before = blocksOf(view);
        const QTextCharFormat typing = view.typingAttributes();
        view.turnInto(Kind::bullet);
        view.stepSpacing(2);
        view.toggleFormat(boldProperty);
        view.toggleFormat(italicProperty);
        view.stepFontSize(2);
        QCOMPARE(blocksOf(view), before);
        QCOMPARE(view.textCursor().selectionStart(), 5);
        QCOMPARE(view.textCursor().selectionEnd(), 14);
        QCOMPARE(view.typingAttributes(), typing);
    }

    // Headings are bold by their own style, so removing the property would leave them bold.
    // Turning bold off has to store an explicit false.
    void boldOnSummaryHeadingsWritesFalse()
    {
        using namespace doc_text_view_commands_test;
        DocTextView view;
        view.loadDocument(editor_test::documentOf({editor_test::paragraph(Kind::h2, u"Heading"_s)}));
        // Selects 1 to 5, so the toggle splits the heading into three stretches: before, inside
        // and after the selection.
        placeCaret(view, 1, 5);
        QVERIFY(view.isBoldActive());
        view.toggleFormat(boldProperty);
        const QTextBlock block = view.document()->firstBlock();
        // Finds the stretch that holds position 2, inside the selection. The paragraph starts at
        // 0, so positions in the document and in the paragraph are the same here.
        const QTextCharFormat format = [&] {
            for (auto it = block.begin(); !it.atEnd(); ++it) {
                if (it.fragment().contains(2))
                    return it.fragment().charFormat();
            }
            return QTextCharFormat();
        }();
        // A property that is not set gives an invalid QVariant, which differs from false, so this
        // tells a stored false from a missing value.
        QCOMPARE(format.property(boldProperty), QVariant(false));
        QCOMPARE(format.font().weight(), QFont::Normal);
        QVERIFY(!view.isBoldActive());
        QCOMPARE(view.textCursor().selectionStart(), 1);
        // In notes headings are regular: the same selection does not read bold.
        DocTextView notes;
        // The notes storage goes on before loading, so the heading is styled by the notes rules
        // from the start.
        DocStyle::addNotesStorage(notes.document());
        notes.loadDocument(editor_test::documentOf({editor_test::paragraph(Kind::h2, u"Heading"_s)}));
        placeCaret(notes, 1, 5);
        QVERIFY(!notes.isBoldActive());
    }

    void inlineTogglesAndKeys()
    {
        using namespace doc_text_view_commands_test;
        ShownView shown(editor_test::documentOf({editor_test::paragraph(Kind::text, u"alpha beta"_s)}));
        DocTextView &view = shown.view;
        // Selects "alpha", the first five characters.
        placeCaret(view, 0, 5);
        QTest::keyClick(&view, Qt::Key_X, Qt::ControlModifier | Qt::ShiftModifier);
        QVERIFY(view.isInlineActive(strikeProperty));
        QTest::keyClick(&view, Qt::Key_E, Qt::ControlModifier | Qt::ShiftModifier);
        QVERIFY(view.isInlineActive(codeProperty));
        // A second press takes the code format off again, and the strike set before it must
        // survive both presses.
        QTest::keyClick(&view, Qt::Key_E, Qt::ControlModifier | Qt::ShiftModifier);
        QVERIFY(!view.isInlineActive(codeProperty));
        QCOMPARE(view.currentDocument().blocks.front().runs.front().strike, true);
        // Without a selection only the typing format changes.
        placeCaret(view, 10);
        // With only a caret at the end of the text, the shortcut changes the pending format, and
        // isBoldActive() then reports that format.
        QTest::keyClick(&view, Qt::Key_B, Qt::ControlModifier);
        QVERIFY(view.isBoldActive());
        QTest::keyClicks(&view, u"!"_s);
        // The new letter is bold and the text before it is not, so it becomes a run of its own at
        // the end.
        QCOMPARE(view.currentDocument().blocks.front().runs.back().text, u"!"_s);
        QCOMPARE(view.currentDocument().blocks.front().runs.back().bold, true);
        // Ctrl-X without Shift still cuts.
        placeCaret(view, 0, 6);
        // The same key with Shift toggled strike above. Without it "alpha " is cut and "beta!" is
        // left.
        QTest::keyClick(&view, Qt::Key_X, Qt::ControlModifier);
        QCOMPARE(view.plainString(), u"beta!"_s);
    }

    void fontSizeSteps_data()
    {
        // 0 stands for no size key.
        QTest::addColumn<double>("size");
        QTest::addColumn<double>("step");
        QTest::addColumn<double>("after");
        // With no size key the nominal size of body text applies, so 16 + 2 gives 18.
        QTest::newRow("larger") << 0.0 << 2.0 << 18.0;
        QTest::newRow("stops at 40") << 40.0 << 2.0 << 40.0;
        // The step would give 9, below the smallest size of 10.
        QTest::newRow("stops at 10") << 11.0 << -2.0 << 10.0;
        // 18 - 2 is the nominal 16 again, and a size equal to the nominal one is not stored.
        QTest::newRow("back to nominal drops the key") << 18.0 << -2.0 << 0.0;
    }
    void fontSizeSteps()
    {
        using namespace doc_text_view_commands_test;
        QFETCH(double, size);
        QFETCH(double, step);
        QFETCH(double, after);
        // Turns the 0 of the rows into an empty optional, the form in which a run says that it has
        // no size of its own.
        const auto key = [](double value) { return value == 0 ? std::optional<double>() : std::optional(value); };
        DocTextView view;
        view.loadDocument(editor_test::documentOf({editor_test::block(Kind::text, {DocRun{.text = u"sized"_s, .size = key(size)}})}));
        placeCaret(view, 0, 5);
        view.stepFontSize(step);
        QCOMPARE(view.currentDocument().blocks.front().runs.front().size, key(after));
        // Nothing without a selection.
        placeCaret(view, 2);
        const QString before = blocksOf(view);
        view.stepFontSize(step);
        QCOMPARE(blocksOf(view), before);
    }

    // One copy writes the same text in three forms with different rules: plain text and RTF spell
    // out the list markers, and only plain text loses the spaces at its outer ends.
    void copyWritesHtmlRtfAndPlainText()
    {
        using namespace doc_text_view_commands_test;
        ShownView shown(editor_test::documentOf(
            {editor_test::block(Kind::text, {DocRun{.text = u"  Plain "_s}, DocRun{.text = u"bold"_s, .bold = true},
                                             DocRun{.text = u" and "_s}, DocRun{.text = u"italic"_s, .italic = true}}),
             editor_test::paragraph(Kind::bullet, u"First 第一"_s), editor_test::paragraph(Kind::numbered, u"Step  "_s)}));
        DocTextView &view = shown.view;
        view.selectAll();
        QTest::keyClick(&view, Qt::Key_C, Qt::ControlModifier);
        const QMimeData *data = QApplication::clipboard()->mimeData();
        QVERIFY(data);
        // The order matters, since a program that pastes may take the first form it knows; the
        // styled ones come before plain text. Looking at the first three leaves room for others
        // behind them.
        QCOMPARE(data->formats().mid(0, 3), (QStringList{u"text/html"_s, u"text/rtf"_s, u"text/plain"_s}));
        // The two spaces before "Plain" and the two after "Step" are gone here, while the RTF
        // checked below keeps both.
        QCOMPARE(data->text(), u"Plain bold and italic\n• First 第一\n1. Step"_s);
        // The names of the editor's own properties must not leak into HTML that other programs
        // read.
        QVERIFY(!data->html().contains(u"pelko.doc"_s));
        // The RTF is read back into paragraphs and runs, so the checks do not depend on how its
        // control words are written.
        const auto paragraphs = editor_test::readRtf(data->data(u"text/rtf"_s));
        QCOMPARE(paragraphs.size(), 3);
        QString first;
        for (const auto &run : paragraphs[0]) {
            first += run.text;
            if (run.text == u"bold"_s)
                QVERIFY(run.bold && !run.italic);
            if (run.text == u"italic"_s)
                QVERIFY(run.italic && !run.bold);
        }
        QCOMPARE(first, u"  Plain bold and italic"_s);
        // Joins the runs of a paragraph, as the marker and the text may be separate runs.
        const auto joined = [](const QList<editor_test::RtfRun> &runs) {
            QString text;
            for (const auto &run : runs)
                text += run.text;
            return text;
        };
        QCOMPARE(joined(paragraphs[1]), u"• First 第一"_s);
        QCOMPARE(joined(paragraphs[2]), u"1. Step  "_s);
    }

    void pasteBringsPlainTextOnly()
    {
        using namespace doc_text_view_commands_test;
        ShownView shown(editor_test::documentOf({editor_test::paragraph(Kind::text, u"ab"_s)}));
        DocTextView &view = shown.view;
        auto *rich = new QMimeData;
        rich->setHtml(u"<b>bold</b> <a href=\"https://x.org\">link</a>"_s);
        rich->setText(u"bold link"_s);
        // The clipboard takes ownership of the data, so it is not deleted here.
        QApplication::clipboard()->setMimeData(rich);
        placeCaret(view, 1);
        QTest::keyClick(&view, Qt::Key_V, Qt::ControlModifier);
        // The clipboard's plain text lands between "a" and "b"; its HTML is ignored.
        QCOMPARE(view.plainString(), u"abold linkb"_s);
        const SummaryDocument pasted = view.currentDocument();
        const QString pastedBlocks = blocksOf(view);
        // A single run shows that the pasted text took on the format around it, with no bold or
        // link of its own.
        QCOMPARE(pasted.blocks.front().runs.size(), 1);
        QVERIFY(!pasted.blocks.front().runs.front().bold);
        QVERIFY(!pasted.blocks.front().runs.front().link);

        // An image alone: a toast and nothing else.
        auto *image = new QMimeData;
        image->setImageData(QImage(4, 4, QImage::Format_ARGB32));
        QApplication::clipboard()->setMimeData(image);
        // The snackbar is shared between tests, so one that is still showing is dismissed first.
        // The message checked below can then only come from this paste.
        SnackbarCenter::shared().dismiss(SnackbarCenter::shared().current() ? std::optional(SnackbarCenter::shared().current()->id) : std::nullopt);
        QTest::keyClick(&view, Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(blocksOf(view), pastedBlocks);
        QVERIFY(SnackbarCenter::shared().current());
        QCOMPARE(SnackbarCenter::shared().current()->message, u"Images can’t be added here yet"_s);
        // Nothing was changed, so the message offers no undo.
        QVERIFY(!SnackbarCenter::shared().current()->undo);
    }

    void marginClicksAndRubberBand()
    {
        using namespace doc_text_view_commands_test;
        ShownView shown(editor_test::documentOf({editor_test::paragraph(Kind::text, u"first paragraph"_s),
                                                 editor_test::paragraph(Kind::text, u"second paragraph"_s),
                                                 editor_test::paragraph(Kind::text, u"third paragraph"_s)}));
        DocTextView &view = shown.view;
        // firstLineRect() works in the viewport's coordinates, while the events below go to the
        // view, so the viewport's offset is added.
        const auto lineCentre = [&](int number) {
            const QTextBlock block = view.document()->findBlockByNumber(number);
            return view.firstLineRect({block.position(), 1}).center().y() + view.viewport()->y();
        };
        // A click in the left margin, outside the text's viewport.
        const QPoint margin(int(view.viewport()->x() / 2), int(lineCentre(1)));
        const int selectionsBefore = shown.host.selectionChanges;
        QTest::mouseClick(&view, Qt::LeftButton, Qt::NoModifier, margin);
        QVERIFY(!view.textCursor().hasSelection());
        QCOMPARE(view.textCursor().blockNumber(), 1);
        // The click lands left of the text, so the caret goes to the start of that line.
        QCOMPARE(view.textCursor().positionInBlock(), 0);
        // One click is expected to give exactly two notifications, so a change in how often the
        // view reports its selection shows up here.
        QCOMPARE(shown.host.selectionChanges, selectionsBefore + 2);
        // The marquee belongs to a drag, so a plain click must not leave one behind.
        QVERIFY(!view.marqueeLayer());

        // A drag from beside the first line to beside the second selects both paragraphs whole.
        QTest::mousePress(&view, Qt::LeftButton, Qt::NoModifier, QPoint(margin.x(), int(lineCentre(0))));
        // The move is mostly downward, with only 6 pixels sideways, and never enters the text
        // column; the paragraphs are picked by height alone.
        QTest::mouseMove(&view, QPoint(margin.x() + 6, int(lineCentre(1))));
        QVERIFY(view.marqueeLayer());
        QTest::mouseRelease(&view, Qt::LeftButton, Qt::NoModifier, QPoint(margin.x() + 6, int(lineCentre(1))));
        // Qt separates paragraphs in selectedText() with U+2029 instead of a line feed. There is
        // none at the end, so the break after the second paragraph is not selected.
        QCOMPARE(view.textCursor().selectedText(), u"first paragraph\u2029second paragraph"_s);
        QVERIFY(!view.marqueeLayer());
    }

    // Covers both buttons over the text and in the side margin, as the two places hand the press
    // to different widgets first.
    void aPressTheTextLeavesReachesItOnce_data()
    {
        QTest::addColumn<Qt::MouseButton>("button");
        QTest::addColumn<bool>("inMargin");
        QTest::newRow("right, on the text") << Qt::RightButton << false;
        QTest::newRow("middle, on the text") << Qt::MiddleButton << false;
        QTest::newRow("right, in the margin") << Qt::RightButton << true;
        QTest::newRow("middle, in the margin") << Qt::MiddleButton << true;
    }
    // A press the text ignores goes up from the viewport to the view and on to its parents; it once went back
    // down to the viewport from the view, over and over, until the stack overflowed.
    void aPressTheTextLeavesReachesItOnce()
    {
        using namespace doc_text_view_commands_test;
        QFETCH(Qt::MouseButton, button);
        QFETCH(bool, inMargin);
        ShownView shown(editor_test::documentOf({editor_test::paragraph(Kind::text, u"first paragraph"_s)}));
        DocTextView &view = shown.view;
        PressCounter counter(button);
        // The counter sits on the viewport, where the press has to arrive once whichever widget
        // got it first.
        view.viewport()->installEventFilter(&counter);
        // As the window system delivers it: to the viewport over the text, to the view itself in its side margin.
        const int y = view.viewport()->y() + 10;
        if (inMargin)
            QTest::mouseClick(&view, button, Qt::NoModifier, QPoint(view.viewport()->x() / 2, y));
        else
            QTest::mouseClick(view.viewport(), button, Qt::NoModifier, QPoint(20, 10));
        QCOMPARE(counter.presses, 1);
    }

    void clickingAToDoBoxTogglesIt()
    {
        using namespace doc_text_view_commands_test;
        // The text is "task", an empty paragraph and "end". The break of "task" is at 4, so the
        // empty paragraph is at 5.
        ShownView shown(editor_test::documentOf({editor_test::paragraph(Kind::todo, u"task"_s),
                                                 editor_test::paragraph(Kind::text, u""_s),
                                                 editor_test::paragraph(Kind::text, u"end"_s)}));
        DocTextView &view = shown.view;
        placeCaret(view, 5); // in the empty paragraph, which must stay text
        const QRectF box = *view.layoutManager().checkboxRect(0, view.documentOrigin());
        // The box is measured in the viewport's coordinates and the click is sent to the view, so
        // the viewport's position is added.
        const QPoint click = (box.center() + QPointF(view.viewport()->pos())).toPoint();
        QTest::mouseClick(&view, Qt::LeftButton, Qt::NoModifier, click);
        QCOMPARE(infoOf(view, 0).checked, true);
        QCOMPARE(view.layoutManager().animatingTodo, 0);
        QCOMPARE(infoOf(view, 1).kind, Kind::text);
        // The toggle works on the clicked paragraph and not on the one with the caret, which
        // neither moves nor changes its format.
        QCOMPARE(view.textCursor().position(), 5);
        // The pause of 600 ms keeps the second click apart from the first, so that it is not taken
        // as a double click.
        QTest::mouseClick(&view, Qt::LeftButton, Qt::NoModifier, click, 600);
        QCOMPARE(infoOf(view, 0).checked, false);
        view.undo();
        // Each click is an undo step of its own: one undo takes back the unchecking and leaves the
        // first click's mark.
        QCOMPARE(infoOf(view, 0).checked, true);
    }
};

PELKO_TEST(DocTextViewCommandsTest)

} // namespace pelko

#include "tst_doc_text_view_commands.moc"

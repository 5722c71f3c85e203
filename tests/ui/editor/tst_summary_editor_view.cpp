/*
 * Checks the summary and notes editor as a whole widget, from typing and saving to selections,
 * search marks, zoom, scrolling, spelling and the footer. A Harness puts a ManualClock behind the
 * shared Clock, opens a SummaryEditorView and records what its callbacks report; a test sends
 * keys, mouse events or new Params and reads the outcome from those records. New Params go in
 * through update(), where the document key and the replace token decide whether the text is
 * exchanged. The chat quote, the stored zoom and the clock are shared beyond one editor, so they
 * are put back after use.
 */
#include "support/required_tools.h"
#include "support/test_registry.h"
#include "support/animation_stepper.h"
#include "support/widget_snapshot.h"
#include "ai/chat_quote_state.h"
#include "core/clock.h"
#include "core/settings.h"
#include "editor_fixtures.h"
#include "ui/chat/chat_panel_state.h"
#include "ui/editor/doc_footer_container.h"
#include "ui/editor/doc_style.h"
#include "ui/editor/doc_text_view.h"
#include "ui/editor/doc_zoom.h"
#include "ui/editor/editor_coordinator.h"
#include "ui/editor/editor_scroll_view.h"
#include "ui/editor/spell_checker.h"
#include "ui/editor/summary_editor_view.h"
#include "ui/editor/summary_mind_map.h"
#include "ui/kit/kit_looks.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QClipboard>
#include <QMenu>
#include <QScrollBar>
#include <QTest>
#include <QTextBlock>

using namespace Qt::StringLiterals;

namespace pelko {
namespace summary_editor_view_test {

using editor_test::documentOf;
using editor_test::paragraph;
using Kind = DocBlock::Kind;

// An editor on screen with a manual clock; every save it makes is kept.
struct Harness {
    // Time moves only when a test advances it, so the wait before a save can be checked to the
    // millisecond.
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
    QList<SummaryDocument> saves;
    QList<qint64> jumps;
    QList<qint64> chapters;
    int toolbarShows = 0;
    QUuid projectID = QUuid::createUuid();
    std::unique_ptr<SummaryEditorView> view;

    // Runs before a view exists, so the editor is built with the manual clock already in place.
    Harness() { Clock::setShared(clock); }
    ~Harness()
    {
        // The view goes first: closing it can still save, which writes to the list above. Only
        // then are the shared quote and clock put back.
        view.reset();
        ChatQuoteState::shared().clearQuote(projectID);
        Clock::setShared(nullptr);
    }

    // The callbacks hold this Harness by pointer, so it must stay where it is and outlive every
    // view built from these Params, also one made outside open().
    SummaryEditorView::Params params(const SummaryDocument &document, const QString &key = u"doc-1"_s,
                                     DocEditorMode mode = DocEditorMode::summary)
    {
        SummaryEditorView::Params made;
        made.docKey = key;
        made.document = document;
        made.projectID = projectID;
        made.mode = mode;
        made.onSave = [this](const SummaryDocument &saved) { saves.append(saved); };
        made.onJump = [this](qint64 segment) { jumps.append(segment); };
        made.onVisibleChapter = [this](qint64 chapter) { chapters.append(chapter); };
        return made;
    }

    SummaryEditorView &open(SummaryEditorView::Params made, QSize size = {700, 500})
    {
        view = std::make_unique<SummaryEditorView>(std::move(made));
        // The hook is set once the view exists, so toolbar calls made while it is being built are
        // not counted.
        view->coordinator().hooks.showToolbar = [this] { ++toolbarShows; };
        view->resize(size);
        view->show();
        // Lets the pending show and resize events through, so that sizes and positions are real
        // before a test measures them.
        QCoreApplication::processEvents();
        return *view;
    }

    // Valid only between open() and the closing of the view.
    DocTextView &tv() const { return *view->textView(); }
    SummaryEditorView::Coordinator &coordinator() const { return view->coordinator(); }

    void placeCaret(qsizetype position) const
    {
        QTextCursor cursor = tv().textCursor();
        cursor.setPosition(int(position));
        tv().setTextCursor(cursor);
    }
    // Positions count through the whole document, where each paragraph break takes one.
    void select(qsizetype from, qsizetype to) const
    {
        QTextCursor cursor = tv().textCursor();
        cursor.setPosition(int(from));
        cursor.setPosition(int(to), QTextCursor::KeepAnchor);
        tv().setTextCursor(cursor);
    }
    QStringList kinds() const
    {
        QStringList result;
        for (const DocBlock &block : tv().currentDocument().blocks)
            result.append(block.kind.toRaw());
        return result;
    }
};

// A footer whose laid-out height is 100 points.
class FixedFooter : public QWidget
{
public:
    QSize sizeHint() const override { return {200, 100}; }
};

// As plain text this is Intro, Heading and Body on three lines: Intro covers 0 to 5, Heading 6 to
// 13 and Body 14 to 18. Tests below place carets and selections by these numbers.
SummaryDocument headingDocument()
{
    return documentOf({paragraph(Kind::text, u"Intro"_s), paragraph(Kind::h1, u"Heading"_s),
                       paragraph(Kind::text, u"Body"_s)});
}

// Chapters 1 to 3 of chained notes, each a title and `paragraphs` paragraphs.
SummaryDocument chaptersDocument(int paragraphs)
{
    std::vector<DocBlock> blocks;
    for (qint64 chapter = 1; chapter <= 3; ++chapter) {
        blocks.push_back(ChainedNotes::headingBlock(chapter, u"Chapter %1"_s.arg(chapter)));
        for (int i = 0; i < paragraphs; ++i)
            blocks.push_back(paragraph(Kind::text, u"Paragraph %1 of chapter %2"_s.arg(i).arg(chapter)));
    }
    return documentOf(std::move(blocks));
}

// Every fifth paragraph, from the first on, is a heading, so block heights vary along the text.
SummaryDocument longDocument(int count)
{
    std::vector<DocBlock> blocks;
    for (int i = 0; i < count; ++i)
        blocks.push_back(paragraph(i % 5 == 0 ? Kind::h2 : Kind::text,
                                   u"Paragraph %1 of a long summary, long enough to wrap onto a second line when the "
                                   "column is narrow, and then some more words to be sure."_s.arg(i)));
    return documentOf(std::move(blocks));
}

MeetingSummary lectureSummary()
{
    MeetingSummary summary;
    TopicSection cells;
    cells.title = u"Cell structure"_s;
    cells.keyPoints = {{u"Mitochondria: powerhouse of the cell"_s, 3}, {u"Ribosomes: where proteins are made"_s, 7}};
    TopicSection light;
    light.title = u"Photosynthesis"_s;
    light.keyPoints = {{u"Light reactions in the thylakoid"_s, 12}};
    summary.sections = {cells, light};
    return summary;
}

} // namespace summary_editor_view_test

namespace summary_view_ns = summary_editor_view_test;

class SummaryEditorViewTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Several tests store a zoom, and notes editors opened later would start with it.
    void cleanup() { Settings::standard().remove(u"notes.zoom"_s); }

    void typingSavesOnceAfterTheLastKeystroke()
    {
        summary_view_ns::Harness h;
        h.open(h.params(summary_view_ns::headingDocument()));
        h.placeCaret(5);
        // Ten keys, 100 ms apart, take longer than the wait itself, so the single save below shows
        // that each key starts the wait anew.
        for (int i = 0; i < 10; ++i) {
            QTest::keyClick(&h.tv(), Qt::Key_X);
            h.clock->advance(Milliseconds(100));
        }
        // The loop has already spent 100 ms after the last key: 100 + 499 leaves the save 1 ms
        // short of its 600.
        h.clock->advance(Milliseconds(499));
        QCOMPARE(h.saves.size(), 0);
        h.clock->advance(Milliseconds(1));
        QCOMPARE(h.saves.size(), 1);
        QCOMPARE(h.saves.constFirst().blocks.front().plainText(), u"Introxxxxxxxxxx"_s);
        QCOMPARE(h.saves.constFirst().version, 1);
        QVERIFY(!h.coordinator().isDirty());

        // Closing within the wait saves at once.
        QTest::keyClick(&h.tv(), Qt::Key_Y);
        // Half the wait of 600 ms, so the save has to come from closing.
        h.clock->advance(Milliseconds(300));
        h.view.reset();
        QCOMPARE(h.saves.size(), 2);
        QCOMPARE(h.saves.constLast().blocks.front().plainText(), u"Introxxxxxxxxxxy"_s);
        // A closed editor must not leave a call waiting on the clock.
        QCOMPARE(h.clock->pendingCalls(), 0);
    }

    void contentTheProgramSetsIsNotSaved()
    {
        summary_view_ns::Harness h;
        SummaryEditorView::Params params = h.params(summary_view_ns::headingDocument());
        h.open(params);
        params.document = editor_test::documentOf({editor_test::paragraph(DocBlock::Kind::text, u"Replaced"_s)});
        // A new token under the same key swaps the text in place; a new key further down loads
        // another document. Either way the text comes from the program, so it counts as no edit,
        // and neither the long wait nor closing saves it.
        params.replaceToken = 1;
        h.view->update(params);
        QCOMPARE(h.tv().plainString(), u"Replaced"_s);
        params.docKey = u"doc-2"_s;
        params.document = editor_test::documentOf({editor_test::paragraph(DocBlock::Kind::text, u"Loaded"_s)});
        h.view->update(params);
        QCOMPARE(h.tv().plainString(), u"Loaded"_s);
        h.clock->advance(Milliseconds(2000));
        h.view.reset();
        QVERIFY(h.saves.isEmpty());
    }

    void sameKeyAndTokenNeverOverwriteTheText()
    {
        summary_view_ns::Harness h;
        SummaryEditorView::Params params = h.params(summary_view_ns::headingDocument());
        h.open(params);
        params.document = editor_test::documentOf({editor_test::paragraph(DocBlock::Kind::text, u"Other"_s)});
        // Neither key nor token has changed, so the differing document is ignored and the text on
        // screen stays.
        h.view->update(params);
        h.view->update(params);
        QCOMPARE(h.tv().plainString(), u"Intro\nHeading\nBody"_s);
    }

    void pendingEditsAreSavedBeforeTheTextGoes_data()
    {
        QTest::addColumn<bool>("newKey");
        QTest::newRow("another document") << true;
        QTest::newRow("replaced in place") << false;
    }

    void pendingEditsAreSavedBeforeTheTextGoes()
    {
        QFETCH(bool, newKey);
        summary_view_ns::Harness h;
        SummaryEditorView::Params params = h.params(summary_view_ns::headingDocument());
        h.open(params);
        h.placeCaret(0);
        QTest::keyClick(&h.tv(), Qt::Key_Z);
        QList<SummaryDocument> newSaves;
        if (newKey)
            params.docKey = u"doc-2"_s;
        else
            params.replaceToken = 1;
        params.document = editor_test::documentOf({editor_test::paragraph(DocBlock::Kind::text, u"Second"_s)});
        params.onSave = [&newSaves](const SummaryDocument &saved) { newSaves.append(saved); };
        h.view->update(params);
        // The edits go to the handler of the document they were made in, before the new text is set.
        QCOMPARE(h.saves.size() + newSaves.size(), 1);
        // With a new key the edit belongs to the old document, whose handler fills h.saves. With
        // only a new token the document is still the same one, so the handler just passed in takes
        // the save.
        const SummaryDocument saved = newKey ? h.saves.constFirst() : newSaves.constFirst();
        QCOMPARE(saved.blocks.front().plainText(), u"zIntro"_s);
        QCOMPARE(h.tv().plainString(), u"Second"_s);
        // The new text itself is never saved back.
        h.clock->advance(Milliseconds(1000));
        QCOMPARE(h.saves.size() + newSaves.size(), 1);
    }

    void pasteAtAParagraphStart_data()
    {
        QTest::addColumn<QString>("pasted");
        QTest::addColumn<QStringList>("kinds");
        QTest::newRow("letters take the heading's format")
            << u"abc"_s << QStringList{u"text"_s, u"h1"_s, u"text"_s};
        // "a" becomes a text paragraph of its own and "b" joins the heading as "bHeading", which
        // gives four paragraphs.
        QTest::newRow("a line break keeps the new paragraph out of the heading")
            << u"a\nb"_s << QStringList{u"text"_s, u"text"_s, u"h1"_s, u"text"_s};
    }

    void pasteAtAParagraphStart()
    {
        QFETCH(QString, pasted);
        QFETCH(QStringList, kinds);
        summary_view_ns::Harness h;
        h.open(h.params(summary_view_ns::headingDocument()));
        const SummaryDocument before = h.tv().currentDocument();
        // Position 6 is the start of the heading, the border where the format could come from
        // either side.
        h.placeCaret(6);
        QApplication::clipboard()->setText(pasted);
        h.tv().paste();
        QCOMPARE(h.kinds(), kinds);
        QVERIFY(h.tv().currentDocument().blocks[pasted.contains(u'\n') ? 2 : 1].plainText().endsWith(u"Heading"_s));
        // One undo takes back the paste with its restyle.
        h.tv().undo();
        QCOMPARE(SummaryDocument::canonicalJSON(h.tv().currentDocument().blocks),
                 SummaryDocument::canonicalJSON(before.blocks));
    }

    void theCaretLeavesLockedChapterTitles_data()
    {
        QTest::addColumn<bool>("titleLast");
        QTest::addColumn<int>("placed");
        QTest::addColumn<int>("expected");
        // "Chapter one\nalpha\nChapter two\nbeta": the second title runs from 18 to 29.
        QTest::newRow("inside a title") << false << 3 << 12;
        // The end of a title still counts as part of it, so 29 moves on to 30, the start of
        // "beta".
        QTest::newRow("at a title's end") << false << 29 << 30;
        QTest::newRow("in a paragraph") << false << 14 << 14;
        // Without "beta" there is no paragraph to move on to, so the caret goes to the end of the
        // title at 29.
        QTest::newRow("title at the end of the text") << true << 22 << 29;
    }

    void theCaretLeavesLockedChapterTitles()
    {
        QFETCH(bool, titleLast);
        QFETCH(int, placed);
        QFETCH(int, expected);
        summary_view_ns::Harness h;
        SummaryDocument document = editor_test::chainedDocument();
        if (titleLast)
            document.blocks.pop_back();
        h.open(h.params(document, u"chained-course"_s, DocEditorMode::notes));
        QVERIFY(h.tv().locksChapterTitles);
        h.placeCaret(placed);
        QCOMPARE(h.tv().textCursor().position(), expected);
    }

    void aDragSelectionSettlesOnRelease()
    {
        summary_view_ns::Harness h;
        h.open(h.params(summary_view_ns::headingDocument()));
        // The text view takes mouse events on its viewport, and cursorRect() gives points in
        // viewport coordinates, so the two fit together.
        QWidget *viewport = h.tv().viewport();
        const auto pointAt = [&](int position) {
            QTextCursor cursor(h.tv().document());
            cursor.setPosition(position);
            return h.tv().cursorRect(cursor).center();
        };
        QTest::mousePress(viewport, Qt::LeftButton, {}, pointAt(0));
        QTest::mouseMove(viewport, pointAt(3));
        QTest::mouseMove(viewport, pointAt(11));
        QVERIFY(h.tv().textCursor().hasSelection());
        // The selection already grows under the mouse, but toolbar and chat quote wait for the
        // release.
        QCOMPARE(h.toolbarShows, 0);
        QVERIFY(!ChatQuoteState::shared().quote());
        QTest::mouseRelease(viewport, Qt::LeftButton, {}, pointAt(11));
        QCOMPARE(h.toolbarShows, 1);
        QVERIFY(ChatQuoteState::shared().quote());
        QCOMPARE(ChatQuoteState::shared().quote()->projectID, h.projectID);
        QVERIFY(ChatQuoteState::shared().quote()->text.startsWith(u"Intro"_s));
        // A caret lets the quote go.
        h.placeCaret(2);
        QVERIFY(!ChatQuoteState::shared().quote());
    }

    void anArmedPainterAppliesOnceAndQuotesNothing()
    {
        summary_view_ns::Harness h;
        h.open(h.params(editor_test::documentOf({editor_test::block(DocBlock::Kind::text, {DocRun{.text = u"bold"_s, .bold = true},
                                                                     DocRun{.text = u" plain words"_s}})})));
        // The caret stands inside the bold run, 0 to 4, so the format picked up is bold.
        h.placeCaret(2);
        h.tv().pickUpFormat();
        QVERIFY(h.tv().painted);
        // The flag shared with the chat panel is armed along with the format held by the view, and
        // the next selection has to clear both.
        ChatPanelState::shared().setPainterArmed(true);
        // 5 to 10 is "plain". This selection is spent on applying the format, so it brings up
        // neither toolbar nor quote.
        h.select(5, 10);
        QVERIFY(!h.tv().painted);
        QVERIFY(!ChatPanelState::shared().painterArmed());
        QVERIFY(h.tv().isBoldActive());
        QCOMPARE(h.toolbarShows, 0);
        QVERIFY(!ChatQuoteState::shared().quote());
        // The next selection is an ordinary one.
        h.select(6, 11);
        QCOMPARE(h.toolbarShows, 1);
        QVERIFY(ChatQuoteState::shared().quote());
    }

    void aNotesEditorNeverTouchesTheChatQuote()
    {
        summary_view_ns::Harness h;
        ChatQuoteState::Quote kept;
        // Same project as the editor, so a difference in project cannot be what spares the quote.
        kept.projectID = h.projectID;
        kept.text = u"from the transcript"_s;
        ChatQuoteState::shared().setQuote(kept);
        h.open(h.params(summary_view_ns::headingDocument(), u"notes-1"_s, DocEditorMode::notes));
        h.select(0, 5);
        h.placeCaret(1);
        h.select(6, 10);
        QCOMPARE(ChatQuoteState::shared().quote()->text, u"from the transcript"_s);
        // Two selections, two toolbars; the caret in between brings up none.
        QCOMPARE(h.toolbarShows, 2);
    }

    void segmentLinksJump_data()
    {
        QTest::addColumn<QString>("link");
        QTest::addColumn<QList<qint64>>("jumps");
        QTest::newRow("number") << u"pelko-seg:42"_s << QList<qint64>{42};
        QTest::newRow("negative") << u"pelko-seg:-3"_s << QList<qint64>{-3};
        // A leading plus is read as part of the number.
        QTest::newRow("plus sign") << u"pelko-seg:+7"_s << QList<qint64>{7};
        // Everything after the colon must form a number: the leading 4 is not taken on its own.
        QTest::newRow("not a number") << u"pelko-seg:4a"_s << QList<qint64>{};
        QTest::newRow("empty") << u"pelko-seg:"_s << QList<qint64>{};
    }

    void segmentLinksJump()
    {
        QFETCH(QString, link);
        QFETCH(QList<qint64>, jumps);
        summary_view_ns::Harness h;
        h.open(h.params(summary_view_ns::headingDocument()));
        h.coordinator().clickedOnLink(h.tv(), QUrl(link), 0);
        QCOMPARE(h.jumps, jumps);
    }

    void retiredSectionLabels_data()
    {
        QTest::addColumn<QString>("label");
        QTest::addColumn<bool>("notes");
        QTest::addColumn<bool>("shown");
        QTest::newRow("English in a summary") << u"Speaker Views"_s << false << false;
        QTest::newRow("Chinese in a summary") << u"发言者观点"_s << false << false;
        QTest::newRow("in notes") << u"Speaker Views"_s << true << true;
        QTest::newRow("any other caption") << u"Takeaways"_s << false << true;
    }

    void retiredSectionLabels()
    {
        QFETCH(QString, label);
        QFETCH(bool, notes);
        QFETCH(bool, shown);
        const DocEditorMode mode = notes ? DocEditorMode::notes : DocEditorMode::summary;
        summary_view_ns::Harness h;
        // The label is wrapped in a space and a line break, so it is recognised only after
        // trimming.
        h.open(h.params(editor_test::documentOf({editor_test::paragraph(DocBlock::Kind::h6, u" "_s + label + u"\n"_s), editor_test::paragraph(DocBlock::Kind::text, u"Kept"_s)}),
                        u"doc-1"_s, mode));
        QCOMPARE(h.tv().plainString().contains(label), shown);
        QVERIFY(h.tv().plainString().contains(u"Kept"_s));
    }

    void originsFollowTheAIDocument_data()
    {
        QTest::addColumn<int>("aiBlocks");
        QTest::addColumn<bool>("numbered");
        QTest::newRow("same count") << 3 << true;
        QTest::newRow("another count") << 4 << false;
    }

    void originsFollowTheAIDocument()
    {
        QFETCH(int, aiBlocks);
        QFETCH(bool, numbered);
        summary_view_ns::Harness h;
        SummaryEditorView::Params params = h.params(summary_view_ns::headingDocument());
        // The AI blocks share no wording with the document on screen: the number of blocks
        // decides. With three on both sides the blocks get origins 0, 1 and 2; with four against
        // three none gets one.
        params.aiOriginal = [aiBlocks] {
            std::vector<DocBlock> blocks(size_t(aiBlocks), editor_test::paragraph(DocBlock::Kind::text, u"AI"_s));
            return std::optional(editor_test::documentOf(std::move(blocks)));
        };
        h.open(params);
        for (qint64 i = 0; i < 3; ++i) {
            const QTextBlock block = h.tv().document()->findBlockByNumber(int(i));
            QCOMPARE(h.coordinator().blockOrigin(block.position()), numbered ? std::optional(i) : std::nullopt);
        }
    }

    void searchHighlights()
    {
        summary_view_ns::Harness h;
        SummaryEditorView::Params params =
            h.params(editor_test::documentOf({editor_test::paragraph(DocBlock::Kind::text, u"ABC first"_s), editor_test::paragraph(DocBlock::Kind::text, u"then ábc"_s),
                                 editor_test::paragraph(DocBlock::Kind::text, u"nothing here"_s)}));
        // The query is trimmed, and matching ignores case and accents: "abc" finds both "ABC" and
        // "ábc".
        params.query = u" abc\t"_s;
        params.activeBlock = 1;
        h.open(params);
        const QList<QTextEdit::ExtraSelection> found = h.coordinator().searchSelections();
        QCOMPARE(found.size(), 2);
        QCOMPARE(found[0].cursor.selectedText(), u"ABC"_s);
        QCOMPARE(found[1].cursor.selectedText(), u"ábc"_s);
        // The match in the active block, number 1, is painted at 70 percent opacity, the other at
        // 30. Rounding takes out the small error of the stored alpha.
        QCOMPARE(qRound(found[0].format.background().color().alphaF() * 100), 30);
        QCOMPARE(qRound(found[1].format.background().color().alphaF() * 100), 70);
        QCOMPARE(h.tv().extraSelections().size(), 2);
        // Highlights are no edit.
        QVERIFY(!h.coordinator().isDirty());

        params.query = u"   "_s;
        // A query of spaces counts as none and takes the marks away.
        h.view->update(params);
        QVERIFY(h.coordinator().searchSelections().isEmpty());
        QVERIFY(h.tv().extraSelections().isEmpty());
    }

    void storedZoomOpensClamped_data()
    {
        QTest::addColumn<double>("stored");
        QTest::addColumn<double>("opened");
        // 0 stands for no stored value and opens at 1; the other rows are held between 0.8 and 2.
        QTest::newRow("never set") << 0.0 << 1.0;
        QTest::newRow("too large") << 3.0 << 2.0;
        QTest::newRow("too small") << 0.5 << 0.8;
        QTest::newRow("a step") << 1.25 << 1.25;
    }

    void storedZoomOpensClamped()
    {
        QFETCH(double, stored);
        QFETCH(double, opened);
        // Stored before the editor opens, which takes its first zoom from there.
        Settings::standard().setDouble(u"notes.zoom"_s, stored);
        summary_view_ns::Harness h;
        h.open(h.params(summary_view_ns::headingDocument(), u"notes-1"_s, DocEditorMode::notes));
        QCOMPARE(h.view->scrollView()->magnification(), opened);
        QVERIFY(h.tv().zoomable);
    }

    void aZoomInOneNotesEditorReachesTheOthers()
    {
        summary_view_ns::Harness first;
        first.open(first.params(summary_view_ns::headingDocument(), u"notes-1"_s, DocEditorMode::notes));
        // Borrows the callbacks of the first Harness and, being declared later, is destroyed
        // before it. A second Harness would also swap the shared clock.
        std::unique_ptr<SummaryEditorView> second =
            std::make_unique<SummaryEditorView>(first.params(summary_view_ns::headingDocument(), u"notes-2"_s, DocEditorMode::notes));
        EditorScrollView *pinched = first.view->scrollView();
        pinched->beginLiveMagnify();
        // The zoom starts at 1, with no value stored, and the pinch takes it to 1.5.
        pinched->magnifyBy(0.5);
        pinched->endLiveMagnify();
        QCOMPARE(pinched->magnification(), 1.5);
        QCOMPARE(DocZoom::current(), 1.5);
        QCOMPARE(second->scrollView()->magnification(), 1.5);
        // Checked once more, as the change passed on to the other editor must not come back and
        // alter its source.
        QCOMPARE(pinched->magnification(), 1.5);
    }

    void theVisibleChapterIsReportedOnChange()
    {
        summary_view_ns::Harness h;
        h.open(h.params(summary_view_ns::chaptersDocument(40), u"chained-course"_s, DocEditorMode::notes), {600, 400});
        // Opening reports the first chapter without any scrolling.
        QCOMPARE(h.chapters, QList<qint64>{1});
        EditorScrollView *scroll = h.view->scrollView();
        const auto titleTop = [&](qint64 chapter) {
            for (QTextBlock block = h.tv().document()->begin(); block.isValid(); block = block.next()) {
                // The title of chapter n is the block whose origin is kHeadingOrigin minus n.
                if (DocStyle::blockInfo(block)->origin == ChainedNotes::kHeadingOrigin - chapter)
                    return h.tv().document()->documentLayout()->blockBoundingRect(block).top();
            }
            return qreal(-1);
        };
        // Puts the quarter line `below` points under the top of chapter `chapter`'s title.
        const auto probeAt = [&](qint64 chapter, qreal below) {
            // Solves for the clip position that puts the wanted point on the line a quarter down
            // the area below the top inset. With a clip height of 400, no inset, a title at 1000
            // and 5 below, it scrolls to 905, and the line stands at 905 + 100 = 1005.
            scroll->scrollClipTo(titleTop(chapter) + below - scroll->topInset() - (scroll->clipHeight() - scroll->topInset()) * 0.25);
        };
        // 10 points above the title still belong to chapter 1, so no report is due; 5 points below
        // its top brings chapter 2.
        probeAt(2, -10);
        probeAt(2, 5);
        QCOMPARE(h.chapters, (QList<qint64>{1, 2}));
        probeAt(3, 5);
        // Moving on within chapter 3 does not report it again.
        probeAt(3, 60);
        QCOMPARE(h.chapters, (QList<qint64>{1, 2, 3}));
    }

    void scrollRequestsJumpFirstAndAnimateAfter()
    {
        summary_view_ns::Harness h;
        SummaryDocument document = summary_view_ns::longDocument(80);
        // A scroll request names its target by origin, so each block gets its own index as origin
        // and 40 means block 40.
        for (size_t i = 0; i < document.blocks.size(); ++i)
            document.blocks[i].origin = qint64(i);
        SummaryEditorView::Params params = h.params(document);
        params.scrollOrigin = 40;
        // Token 0 already counts as a request when the editor opens; each later request brings a
        // new number.
        params.scrollToken = 0;
        h.open(params);
        EditorScrollView *scroll = h.view->scrollView();
        const auto blockTop = [&](int number) {
            const QTextBlock block = h.tv().document()->findBlockByNumber(number);
            return h.tv().document()->documentLayout()->blockBoundingRect(block).top();
        };
        // The first request jumps: the block's top stands 6 points under the top inset.
        QCOMPARE(scroll->clipY(), blockTop(40) - 6);
        params.scrollOrigin = 60;
        params.scrollToken = 1;
        h.view->update(params);
        QCoreApplication::processEvents();
        // Still at the old place: the second request is animated, and the view moves only once the
        // animation is stepped.
        QCOMPARE(scroll->clipY(), blockTop(40) - 6);
        test::stepAnimations(scroll, 300);
        QCOMPARE(scroll->clipY(), blockTop(60) - 6);
        // Near the end the view goes only as far as the end allows.
        params.scrollOrigin = 79;
        params.scrollToken = 2;
        h.view->update(params);
        QCoreApplication::processEvents();
        test::stepAnimations(scroll, 300);
        // Block 79 is the last, so its top cannot reach the inset.
        QCOMPARE(scroll->verticalScrollBar()->value(), scroll->verticalScrollBar()->maximum());
    }

    void readOnlyFlushesAndDropsFocus()
    {
        summary_view_ns::Harness h;
        SummaryEditorView::Params params = h.params(summary_view_ns::headingDocument());
        h.open(params);
        h.tv().setFocus();
        QTest::keyClick(&h.tv(), Qt::Key_Q);
        // Turning read-only saves the pending key at once, with the clock standing still. The
        // second update changes nothing and must not save again.
        params.editable = false;
        h.view->update(params);
        QCOMPARE(h.saves.size(), 1);
        QVERIFY(h.tv().isReadOnly());
        QVERIFY(!h.tv().hasFocus());
        h.view->update(params);
        QCOMPARE(h.saves.size(), 1);
    }

    void spellingLetsOtherEnglishSpellingsThrough()
    {
        // The result for "colour" rests on the British dictionary, so without it the test cannot
        // tell anything.
        if (!SpellChecker::shared().languages().contains(u"en_GB"_s))
            PELKO_NEEDS_TOOL("The British English dictionary is not installed");
        const QString text = u"The colour of c0lour and teh sky"_s;
        QList<QString> flagged;
        for (const SpellChecker::Misspelling &word : SpellChecker::shared().misspellings(text))
            flagged.append(text.mid(word.location, word.length));
        // "colour" passes as a British spelling; "c0lour", with a digit inside, does not.
        QCOMPARE(flagged, (QList<QString>{u"c0lour"_s, u"teh"_s}));

        // A notes editor marks the same words and offers replacements; a summary checks nothing.
        summary_view_ns::Harness h;
        h.open(h.params(editor_test::documentOf({editor_test::paragraph(DocBlock::Kind::text, text)}), u"notes-1"_s, DocEditorMode::notes));
        QCOMPARE(h.coordinator().spellingSelections().size(), 2);
        const std::optional<DocTextViewHost::Misspelling> misspelled = h.coordinator().misspellingAt(text.indexOf(u"teh"_s) + 1);
        QVERIFY(misspelled);
        QVERIFY(misspelled->suggestions.contains(u"the"_s));
        // The menu of a flagged word offers its replacements first and keeps the selection.
        h.placeCaret(1);
        // A separate cursor marks where to click, one character into "teh", while the view's own
        // caret stays at 1 for the check below.
        QTextCursor word(h.tv().document());
        word.setPosition(int(text.indexOf(u"teh"_s)) + 1);
        // The caller owns the menu returned here, so it is deleted at the end of the test.
        std::unique_ptr<QMenu> menu(h.tv().contextMenu(QPointF(h.tv().cursorRect(word).center())));
        QVERIFY(menu->actions().size() > misspelled->suggestions.size());
        QCOMPARE(menu->actions().constFirst()->text(), misspelled->suggestions.constFirst());
        QCOMPARE(h.tv().textCursor().position(), 1);
        QVERIFY(!h.tv().textCursor().hasSelection());
        h.placeCaret(text.size());
        // The new word is marked right after typing, with no time passed on the clock.
        QTest::keyClicks(&h.tv(), u" zzqx"_s);
        QCOMPARE(h.coordinator().spellingSelections().size(), 3);

        summary_view_ns::Harness summary;
        summary.open(summary.params(editor_test::documentOf({editor_test::paragraph(DocBlock::Kind::text, text)})));
        QVERIFY(summary.coordinator().spellingSelections().isEmpty());
    }

    void footerHeightChangesUnderHalfAPointAreIgnored()
    {
        auto *footer = new summary_view_ns::FixedFooter;
        DocFooterContainer container(DocTextView::makeEditor(), footer);
        container.resize(700, 300);
        container.show();
        QCOMPARE(container.footerHeight(), 100);
        const int layouts = container.layoutCount();
        const qreal height = container.contentHeight();
        // 0.4 away from the 100 in use is ignored, 0.6 is taken. The difference counts against the
        // height last applied, not the one last offered: 100.6 is only 0.2 from 100.4 and still
        // goes through.
        container.footerHeightChanged(100.4);
        QCOMPARE(container.layoutCount(), layouts);
        QCOMPARE(container.contentHeight(), height);
        container.footerHeightChanged(100.6);
        QCOMPARE(container.layoutCount(), layouts + 1);
        QCOMPARE(container.contentHeight(), height + 0.6);
        // The footer lines up with the text column, 36 points under the text.
        QCOMPARE(container.host()->y(), container.textView()->geometry().bottom() + 1 + 36);
        QCOMPARE(container.host()->x(), int(container.textView()->currentInset()));

        // With no height the footer widget keeps 1 point, but the content height counts it as 0:
        // the text plus the gap of 36.
        container.footerHeightChanged(0);
        QCOMPARE(container.host()->height(), 1);
        QCOMPARE(container.contentHeight(), container.textView()->height() + 36);
        // In a container only 150 points wide the footer is still given 100.
        container.resize(150, 300);
        QCOMPARE(container.host()->width(), 100);
    }

    void wideningKeepsTheTopLine()
    {
        summary_view_ns::Harness h;
        SummaryEditorView::Params params = h.params(summary_view_ns::longDocument(120));
        params.topMargin = 40;
        h.open(params, {520, 500});
        EditorScrollView *scroll = h.view->scrollView();
        DocTextView &tv = h.tv();
        // The line under the top inset: its block and line number.
        const auto topLine = [&] {
            // Converts from scroll coordinates to those of the text: the clip position plus the
            // top inset is the first height not covered, and the text view's own offset in the
            // document view comes off.
            const qreal y = scroll->clipY() + scroll->topInset() - tv.mapTo(scroll->documentView(), QPoint(0, 0)).y();
            const int index = tv.document()->documentLayout()->hitTest(QPointF(1, y), Qt::FuzzyHit);
            const QTextBlock block = tv.document()->findBlock(index);
            const QTextLine line = block.layout()->lineForTextPosition(index - block.position());
            return std::pair{block.blockNumber(), line.lineNumber()};
        };
        scroll->scrollClipTo(scroll->documentHeight() / 2);
        QCoreApplication::processEvents();
        const auto before = topLine();
        QVERIFY(before.first > 20);
        // Line numbers shift when the text wraps anew, so the line is remembered by its first
        // character.
        const int firstIndex = tv.document()->findBlockByNumber(before.first).position()
            + tv.document()->findBlockByNumber(before.first).layout()->lineAt(before.second).textStart();
        h.view->resize(1100, 500);
        QCoreApplication::processEvents();
        const auto after = topLine();
        QCOMPARE(after.first, before.first);
        const QTextBlock block = tv.document()->findBlockByNumber(after.first);
        // The line now on top must be the one that holds the remembered character, whatever its
        // number has become.
        QCOMPARE(block.layout()->lineForTextPosition(firstIndex - block.position()).lineNumber(), after.second);

        // At the very top nothing moves.
        scroll->scrollClipTo(-scroll->topInset());
        // Narrowed this time, and from the top, where the clip stands at minus the top inset.
        h.view->resize(600, 500);
        QCoreApplication::processEvents();
        QCOMPARE(scroll->clipY(), -scroll->topInset());
    }

    void pictures_data() { kit_test::addLookAndLanguageRows(); }

    void pictures()
    {
        kit_test::RowLook look;
        QFETCH(bool, chinese);
        summary_view_ns::Harness h;
        SummaryEditorView::Params summary = h.params(editor_test::everyKindDocument(chinese));
        summary.topMargin = 20;
        summary.bottomMargin = 40;
        const MeetingSummary lecture = summary_view_ns::lectureSummary();
        summary.footerKey = DocFooterKey{u"Biology 101"_s, lecture};
        // The factory holds its own copy of the lecture and makes a new widget on each call.
        summary.footer = [lecture] { return new SummaryMindMap(u"Biology 101"_s, lecture, false, {}); };
        summary.query = chinese ? u"标题"_s : u"point"_s;
        summary.activeBlock = 4;
        SummaryEditorView &view = h.open(summary, {760, 900});
        view.setAutoFillBackground(true);
        // The window is 900 high, so this brings the end of the document with its footer into
        // view.
        view.scrollView()->scrollClipTo(view.scrollView()->documentHeight() - 900);
        QCoreApplication::processEvents();
        test::saveWidgetPng(&view, u"summary-editor-footer-"_s + look.suffix());

        // Has to be stored before the notes editor opens; cleanup() removes it again after the
        // row.
        Settings::standard().setDouble(u"notes.zoom"_s, 1.75);
        summary_view_ns::Harness notes;
        // Leave "teh" as it is in the English text: it is the misspelling that the picture can
        // show marked.
        SummaryEditorView &zoomed = notes.open(
            notes.params(editor_test::documentOf({editor_test::paragraph(DocBlock::Kind::h1, chinese ? u"课堂笔记"_s : u"Lecture notes"_s),
                                     editor_test::paragraph(DocBlock::Kind::text, chinese ? u"细胞是生命的基本单位。"_s
                                                                   : u"Cells are the basic unit of life; the colour stain shows teh nucleus."_s),
                                     editor_test::paragraph(DocBlock::Kind::bullet, chinese ? u"线粒体"_s : u"Mitochondria"_s)}),
                         u"notes-1"_s, DocEditorMode::notes),
            {420, 360});
        zoomed.setAutoFillBackground(true);
        QCoreApplication::processEvents();
        // The test makes no comparison of its own on the pictures, so a change in looks has to be
        // spotted by eye.
        test::saveWidgetPng(&zoomed, u"notes-zoomed-"_s + look.suffix());
    }
};

PELKO_TEST(SummaryEditorViewTest)

} // namespace pelko

#include "tst_summary_editor_view.moc"

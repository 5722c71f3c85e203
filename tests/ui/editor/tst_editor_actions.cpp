/*
 * Runs formatting actions at two levels. The first test class calls EditorActions::perform on a
 * small host that records what it is asked to keep; the second sends actions through the
 * coordinator or the notes bridge of a real SummaryEditorView and looks at the documents it saves.
 * Results also land in process-wide objects: the snackbar, the ask bus, the chat panel state and
 * the clock. These have to be reset between tests, or one test's toast or question would show up
 * in another's checks. Tests that open the feedback dialog queue its answer before they perform
 * the action.
 */
#include "support/test_registry.h"
#include "ai/chat_ask_bus.h"
#include "core/app_language.h"
#include "core/clock.h"
#include "core/settings.h"
#include "core/snackbar_center.h"
#include "model/document/doc_feedback.h"
#include "ui/chat/chat_panel_state.h"
#include "ui/editor/doc_text_view.h"
#include "ui/editor/editor_actions.h"
#include "ui/editor/editor_coordinator.h"
#include "ui/editor/editor_fixtures.h"
#include "ui/editor/format_toolbar_host.h"
#include "ui/editor/notes_editor_bridge.h"

#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTextBlock>

using namespace Qt::StringLiterals;


namespace pelko {
namespace editor_actions_test {

using Kind = DocBlock::Kind;

// An editor as the actions see it: a text view, its toolbar, and the notes it was asked to keep.
class Editor : public EditorActionHost
{
public:
    // `notes` sets both what the host reports as its kind and whether the toolbar is inline. The
    // perform callback captures this, so the editor must stay at the address where it was built.
    explicit Editor(bool notes, const SummaryDocument &document = defaultDocument())
        : m_notes(notes)
    {
        view.resize(640, 400);
        view.loadDocument(document);
        toolbar = std::make_unique<FormatToolbarHost>(&view, model);
        toolbar->model().setInline(notes);
        toolbar->model().perform = [this](const FormatAction &action) { EditorActions::perform(*this, action); };
    }
    static SummaryDocument defaultDocument()
    {
        // Tests address this text by paragraph and offset. Paragraph 0 takes positions 0 to 9 with
        // its separator, so offset 4 in paragraph 1 is position 14.
        return editor_test::documentOf({editor_test::paragraph(Kind::h2, u"Decisions"_s),
                                        editor_test::paragraph(Kind::text, u"Ship the beta on Friday"_s)});
    }

    // The interface asks for a mutable view from a const method, but the view is held by value and
    // is const here, hence the cast.
    DocTextView *actionTextView() const override { return const_cast<DocTextView *>(&view); }
    FormatToolbarHost *actionToolbar() const override { return toolbar.get(); }
    bool isNotesEditor() const override { return m_notes; }
    QUuid actionProjectID() const override { return projectID; }
    QString actionNotesTitle() const override { return u"Notes"_s; }
    // Reads the format at the view's current selection and writes it to the toolbar's model, which
    // keeps its own copy and doesn't look at the view by itself when asked.
    void refreshFormatState() override { SelectionFormat::of(view).applyTo(toolbar->model()); }
    // The start of the range is enough for the tests, which check only whether a restore was
    // requested.
    void restoreAIOriginal(ChainedNotes::TextRange range) override { restored.append(range.location); }
    void addFeedback(const DocFeedback &note) override { feedback.push_back(note); }

    // Selects `length` characters from `from` in paragraph `index`.
    void select(int index, int from, int length)
    {
        // The anchor goes to the start and the caret to the end. With length 0 both fall on the
        // same position, which leaves a caret and no selection.
        const int start = view.document()->findBlockByNumber(index).position() + from;
        QTextCursor cursor = view.textCursor();
        cursor.setPosition(start);
        cursor.setPosition(start + length, QTextCursor::KeepAnchor);
        view.setTextCursor(cursor);
    }
    QString text() const { return view.document()->toPlainText(); }

    // Members are destroyed in reverse order, so the toolbar goes before the model and the view it
    // was built with. Keep it declared after them.
    DocTextView view;
    FormatToolbarModel model;
    std::unique_ptr<FormatToolbarHost> toolbar;
    QUuid projectID = QUuid::createUuid();
    std::vector<DocFeedback> feedback;
    QList<qsizetype> restored;

private:
    bool m_notes;
};

// Answers the feedback dialog that is about to open: `comment` typed, then Save, or Cancel when none.
void answerFeedbackDialog(const std::optional<QString> &comment)
{
    // Queued, so that it runs from the event loop while the dialog is open and perform has not yet
    // returned. The comment is captured by value because this function has returned by then.
    QMetaObject::invokeMethod(qApp, [comment] {
        auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget());
        QVERIFY(dialog);
        auto *field = dialog->findChild<QLineEdit *>(u"feedbackField"_s);
        QVERIFY(field && dialog->focusWidget() == field);
        // The placeholder is compared in Chinese, so the caller's init must have set that
        // language.
        QCOMPARE(field->placeholderText(), u"例如：这里漏掉了一个要点"_s);
        // No value means Cancel, while an empty string still goes through the button. The two are
        // separate rows in feedbackNote.
        if (!comment) {
            dialog->reject();
            return;
        }
        field->insert(*comment);
        // Relies on the accepting button being the first one in the box.
        dialog->findChild<QDialogButtonBox *>()->buttons().first()->click();
    }, Qt::QueuedConnection);
}

void dismissToast()
{
    // Does nothing when no toast is up, so cleanup can call it after tests that showed none.
    if (const auto &toast = SnackbarCenter::shared().current())
        SnackbarCenter::shared().dismiss(toast->id);
}

} // namespace editor_actions_test

class EditorActionsTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init()
    {
        AppLanguage::applyLive(AppLanguage::zhHans);
        // A new settings object for each test and data row keeps stored values from reaching the
        // next one.
        Settings::setStandard(std::make_shared<Settings>());
        ChatAskBus::shared().setPending(std::nullopt);
        ChatPanelState::shared().setPainterArmed(false);
    }
    void cleanup()
    {
        // The toast goes while the clock that times it is still installed; after that the manual
        // clock is taken out, so later tests don't run on stopped time.
        editor_actions_test::dismissToast();
        Clock::setShared(nullptr);
    }

    void readOnlyIgnoresEveryAction_data()
    {
        using Type = FormatAction::Type;
        QTest::addColumn<FormatAction>("action");
        QTest::newRow("askAI") << FormatAction::askAI(u"Why?"_s);
        QTest::newRow("turnInto") << FormatAction::turnInto(DocBlockKind::h1);
        QTest::newRow("bold") << FormatAction::plain(Type::bold);
        QTest::newRow("copy") << FormatAction::plain(Type::copy);
        QTest::newRow("delete") << FormatAction::plain(Type::deleteSelection);
        QTest::newRow("feedback") << FormatAction::plain(Type::feedbackComment);
        QTest::newRow("restore") << FormatAction::plain(Type::restoreSelection);
        QTest::newRow("painter") << FormatAction::plain(Type::formatPainter);
        QTest::newRow("dismiss") << FormatAction::plain(Type::dismiss);
    }
    void readOnlyIgnoresEveryAction()
    {
        QFETCH(FormatAction, action);
        editor_actions_test::Editor editor(false);
        // The selection is made and the toolbar shown before the view turns read-only, so a
        // missing selection can't be the reason that nothing happens.
        editor.select(1, 0, 4);
        editor.toolbar->showToolbar();
        editor.view.setReadOnly(true);
        // Compares the blocks as JSON because bold and turnInto can change a block while its plain
        // text stays the same.
        const QString before = SummaryDocument::canonicalJSON(editor.view.currentDocument().blocks);
        EditorActions::perform(editor, action);
        QCOMPARE(SummaryDocument::canonicalJSON(editor.view.currentDocument().blocks), before);
        QVERIFY(!SnackbarCenter::shared().current() && !ChatAskBus::shared().pending());
        QVERIFY(editor.feedback.empty() && editor.restored.isEmpty() && !editor.view.painted);
        // Deletion hides the toolbar in an editable view, as deleteWithUndo checks, so a toolbar
        // still shown means the action stopped before that step too.
        QVERIFY(editor.toolbar->isShown());
    }

    void selectionActionsNeedASelection()
    {
        using Type = FormatAction::Type;
        editor_actions_test::Editor editor(false);
        // Leaves a bare caret after "Shi".
        editor.select(1, 3, 0);
        // No dialog answer is queued here. Feedback has to give up before it opens the dialog,
        // since nothing in this test would close it.
        for (const Type type : {Type::copy, Type::deleteSelection, Type::feedbackComment})
            EditorActions::perform(editor, FormatAction::plain(type));
        EditorActions::perform(editor, FormatAction::askAI(u"Why?"_s));
        QCOMPARE(editor.text(), u"Decisions\nShip the beta on Friday"_s);
        QVERIFY(!SnackbarCenter::shared().current() && !ChatAskBus::shared().pending() && editor.feedback.empty());
    }

    void boldReachesTheToolbar()
    {
        editor_actions_test::Editor editor(false);
        editor.select(1, 0, 4);
        EditorActions::perform(editor, FormatAction::plain(FormatAction::Type::bold));
        // The toolbar's flag and the view's own state are checked separately, since either could
        // change without the other.
        QVERIFY(editor.toolbar->model().bold());
        QVERIFY(editor.view.isBoldActive());
    }

    void deleteWithUndo()
    {
        // Installed before the deletion, so that the toast's lifetime is measured on this clock
        // and passes only through advance.
        auto clock = std::make_shared<ManualClock>();
        Clock::setShared(clock);
        editor_actions_test::Editor editor(false);
        editor.select(1, 0, 5);
        editor.toolbar->showToolbar();
        EditorActions::perform(editor, FormatAction::plain(FormatAction::Type::deleteSelection));
        // The five characters removed are "Ship " with its space, so the paragraph now starts at
        // "the".
        QCOMPARE(editor.text(), u"Decisions\nthe beta on Friday"_s);
        QVERIFY(!editor.toolbar->isShown());
        QCOMPARE(SnackbarCenter::shared().current()->message, u"已删除所选内容"_s);
        // Undo goes through the snackbar, the way the toast offers it, and must bring back the
        // exact text.
        SnackbarCenter::shared().undo();
        QCOMPARE(editor.text(), u"Decisions\nShip the beta on Friday"_s);

        // A second deletion within 6 seconds replaces the toast and starts its 6 seconds again.
        editor.select(1, 0, 5);
        EditorActions::perform(editor, FormatAction::plain(FormatAction::Type::deleteSelection));
        const QUuid first = SnackbarCenter::shared().current()->id;
        clock->advance(std::chrono::seconds(4));
        editor.select(1, 0, 4);
        EditorActions::perform(editor, FormatAction::plain(FormatAction::Type::deleteSelection));
        QVERIFY(SnackbarCenter::shared().current()->id != first);
        // The clock now stands at 8 seconds. The first toast would have ended at 6, but the second
        // was shown at 4 and lasts until 10. The next advance leads to 11, past its end.
        clock->advance(std::chrono::seconds(4));
        QVERIFY(SnackbarCenter::shared().current());
        clock->advance(std::chrono::seconds(3));
        QVERIFY(!SnackbarCenter::shared().current());
    }

    void refusedDeletionShowsNothing()
    {
        editor_actions_test::Editor editor(false, editor_test::chainedDocument());
        editor.view.locksChapterTitles = true;
        editor.select(0, 0, 5); // inside chapter one's locked title
        // "Chapt" is selected, so the refusal comes from the lock and not from an empty selection.
        // With no text removed there is nothing to undo, hence no toast.
        EditorActions::perform(editor, FormatAction::plain(FormatAction::Type::deleteSelection));
        QCOMPARE(editor.view.currentDocument().blocks.front().plainText(), u"Chapter one"_s);
        QVERIFY(!SnackbarCenter::shared().current());
    }

    void feedbackNote_data()
    {
        QTest::addColumn<std::optional<QString>>("typed");
        QTest::addColumn<bool>("saved");
        QTest::newRow("comment") << std::optional(u"漏了时间"_s) << true;
        // Spaces count as a comment: the text is not trimmed before the check for empty, and the
        // note keeps it as typed.
        QTest::newRow("only spaces") << std::optional(u"   "_s) << true;
        // Saving an empty field gives no note, just as cancelling does.
        QTest::newRow("empty") << std::optional(QString()) << false;
        QTest::newRow("cancelled") << std::optional<QString>() << false;
    }
    void feedbackNote()
    {
        QFETCH(std::optional<QString>, typed);
        QFETCH(bool, saved);
        auto clock = std::make_shared<ManualClock>();
        Clock::setShared(clock);
        editor_actions_test::Editor editor(false);
        editor.select(1, 4, 10); // " the beta " with its spaces
        // Must come before perform, which returns only once the dialog has been answered.
        editor_actions_test::answerFeedbackDialog(typed);
        EditorActions::perform(editor, FormatAction::plain(FormatAction::Type::feedbackComment));
        QCOMPARE(editor.feedback.size(), size_t(saved ? 1 : 0));
        if (!saved)
            return;
        const DocFeedback &note = editor.feedback.front();
        // The excerpt keeps the outer spaces of the selection, unlike the quote sent to the chat,
        // which is trimmed.
        QCOMPARE(note.excerpt, u" the beta "_s);
        QCOMPARE(note.comment, typed);
        QCOMPARE(note.rating, DocFeedback::Rating(DocFeedback::Rating::comment));
        // Exact equality holds because the manual clock moves only when it is advanced.
        QCOMPARE(note.date, clock->now());
    }

    void askAISummaryGoesToTheChatPanel()
    {
        ChatPanelState &panel = ChatPanelState::shared();
        // Starts from the opposite state, notes mode and closed, so that the checks at the end
        // prove that the action switched the panel and opened it.
        panel.setMode(ChatPanelState::Mode::notes);
        panel.setOpen(false);
        editor_actions_test::Editor editor(false);
        editor.select(1, 4, 10);
        EditorActions::perform(editor, FormatAction::askAI(u"Why Friday?"_s));
        const std::optional<ChatAskBus::Request> request = ChatAskBus::shared().pending();
        QVERIFY(request);
        QCOMPARE(request->projectID, editor.projectID);
        QCOMPARE(request->question, u"Why Friday?"_s);
        // The same ten characters as in feedbackNote, " the beta ", arrive here without their
        // outer spaces.
        QCOMPARE(request->quote, u"the beta"_s);
        QVERIFY(!request->quoteStart);
        QCOMPARE(panel.mode(), ChatPanelState::Mode::chat);
        QVERIFY(panel.isOpen());
    }

    void askAINotesStaysInTheToolbar()
    {
        ChatPanelState &panel = ChatPanelState::shared();
        panel.setMode(ChatPanelState::Mode::notes);
        panel.setOpen(false);
        // The host now reports a notes editor, and that alone sends the question to the toolbar's
        // model in place of the ask bus. The panel must keep the mode and closed state set above.
        editor_actions_test::Editor editor(true);
        editor.select(1, 0, 4);
        editor.toolbar->showToolbar();
        EditorActions::perform(editor, FormatAction::askAI(u"What ships?"_s));
        QCOMPARE(editor.toolbar->model().asked(), u"What ships?"_s);
        QVERIFY(!ChatAskBus::shared().pending());
        QCOMPARE(panel.mode(), ChatPanelState::Mode::notes);
        QVERIFY(!panel.isOpen());
        editor.toolbar->hideToolbar();
    }

    void formatPainterToggles()
    {
        editor_actions_test::Editor editor(true);
        editor.select(0, 0, 3);
        // The first call stores a format in the view and arms the shared panel state, and the
        // second clears both. The two have to change together, or the panel would show a painter
        // that the view no longer holds.
        EditorActions::perform(editor, FormatAction::plain(FormatAction::Type::formatPainter));
        QVERIFY(editor.view.painted && ChatPanelState::shared().painterArmed());
        EditorActions::perform(editor, FormatAction::plain(FormatAction::Type::formatPainter));
        QVERIFY(!editor.view.painted && !ChatPanelState::shared().painterArmed());
    }
};

PELKO_TEST(EditorActionsTest)

// The same actions in a real editor: the coordinator with its toolbar host, saves and notes bridge.
class EditorActionsInEditorTest : public QObject
{
    Q_OBJECT

    static SummaryEditorView::Params params(DocEditorMode mode, std::vector<SummaryDocument> *saves,
                                            NotesEditorBridge *bridge = nullptr)
    {
        SummaryEditorView::Params params;
        params.docKey = QUuid::createUuid().toString(); // no selection saved under it by an earlier test
        params.document = editor_actions_test::Editor::defaultDocument();
        params.projectID = QUuid::createUuid();
        params.mode = mode;
        params.bridge = bridge;
        // The callback keeps a pointer to the caller's vector, so the vector must outlive the
        // editor. The tests declare it first for that reason.
        params.onSave = [saves](const SummaryDocument &document) { saves->push_back(document); };
        return params;
    }
    static void select(SummaryEditorView &editor, int paragraph, int from, int length)
    {
        DocTextView &view = *editor.textView();
        const int start = view.document()->findBlockByNumber(paragraph).position() + from;
        QTextCursor cursor = view.textCursor();
        cursor.setPosition(start);
        cursor.setPosition(start + length, QTextCursor::KeepAnchor);
        view.setTextCursor(cursor);
    }

private Q_SLOTS:
    void init() { AppLanguage::applyLive(AppLanguage::zhHans); }
    void cleanup() { editor_actions_test::dismissToast(); }

    void feedbackIsSavedAfterTheEarlierNotes()
    {
        std::vector<SummaryDocument> saves;
        SummaryEditorView::Params setup = params(DocEditorMode::summary, &saves);
        DocFeedback earlier;
        earlier.rating = DocFeedback::Rating::down;
        earlier.excerpt = u"Decisions"_s;
        // Set before the editor is built, since the editor takes its document from these params.
        setup.document.feedback = {earlier};
        SummaryEditorView editor(setup);
        select(editor, 1, 0, 4);
        editor_actions_test::answerFeedbackDialog(u"Which Friday?"_s);
        editor.coordinator().perform(FormatAction::plain(FormatAction::Type::feedbackComment));
        // One action gives one save, and that save carries both notes with the earlier one still
        // first and unchanged.
        QCOMPARE(saves.size(), size_t(1));
        QCOMPARE(saves[0].feedback.size(), size_t(2));
        QCOMPARE(saves[0].feedback[0], earlier);
        QCOMPARE(saves[0].feedback[1].excerpt, u"Ship"_s);
        QCOMPARE(saves[0].feedback[1].comment, u"Which Friday?"_s);
        QCOMPARE(saves[0].plainText(), u"Decisions\nShip the beta on Friday"_s);
        // The note has already been handed to onSave, so no unsaved change may remain.
        QVERIFY(!editor.coordinator().isDirty());
    }

    void askAIFromASummaryNamesItsRecording()
    {
        // This class's init doesn't clear the ask bus, so a question left by an earlier test could
        // otherwise pass for this one.
        ChatAskBus::shared().setPending(std::nullopt);
        std::vector<SummaryDocument> saves;
        SummaryEditorView editor(params(DocEditorMode::summary, &saves));
        select(editor, 1, 0, 4);
        editor.coordinator().perform(FormatAction::askAI(u"Why?"_s));
        QVERIFY(ChatAskBus::shared().pending());
        QCOMPARE(ChatAskBus::shared().pending()->projectID, editor.params().projectID);
        QCOMPARE(ChatAskBus::shared().pending()->quote, u"Ship"_s);
    }

    void bridgeFollowsItsEditorAndFallsSilent()
    {
        // Declared before the editor, so the bridge is still alive when the editor goes away.
        NotesEditorBridge bridge;
        std::vector<SummaryDocument> saves;
        auto editor = std::make_unique<SummaryEditorView>(params(DocEditorMode::notes, &saves, &bridge));
        QVERIFY(!bridge.isEmpty());
        QCOMPARE(bridge.kind(), DocBlockKind(DocBlockKind::h2)); // the caret starts in the heading
        select(*editor, 1, 0, 4);
        bridge.perform(FormatAction::plain(FormatAction::Type::bold));
        QVERIFY(bridge.bold() && bridge.hasSelection());
        QVERIFY(editor->textView()->isBoldActive());
        // Has the bold edit saved now, so the count is exact and nothing is left to save when the
        // editor is destroyed.
        bridge.flush();
        QCOMPARE(saves.size(), size_t(1));

        editor.reset();
        // With its editor gone the bridge must ignore both calls. A bold action that still took
        // effect would switch the flag off, and a flush that reached a document would add a second
        // save; instead the last known state stays.
        bridge.perform(FormatAction::plain(FormatAction::Type::bold));
        bridge.flush();
        QVERIFY(bridge.bold());
        QCOMPARE(saves.size(), size_t(1));
    }
};

PELKO_TEST(EditorActionsInEditorTest)

} // namespace pelko

#include "tst_editor_actions.moc"

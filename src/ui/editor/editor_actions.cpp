/*
 * Turns format actions into calls on the text view, the toolbar, the clipboard, the chat and the
 * document's feedback. install() wraps the coordinator in an adapter and fills the coordinator's
 * hooks, and the notes bridge if there is one, with lambdas that lead back here. perform() checks
 * the view and dispatches by type. Formatting and copying end in a shared follow-up that refreshes
 * the format state and places the toolbar again, while the other actions settle the toolbar in
 * their own way.
 */
#include "ui/editor/editor_actions.h"

#include "ai/chat_ask_bus.h"
#include "core/bilingual_text.h"
#include "core/clock.h"
#include "core/snackbar_center.h"
#include "model/document/doc_feedback.h"
#include "ui/chat/chat_panel_state.h"
#include "ui/editor/doc_style.h"
#include "ui/editor/doc_text_view.h"
#include "ui/editor/editor_coordinator.h"
#include "ui/editor/editor_scroll_view.h"
#include "ui/editor/format_toolbar_host.h"
#include "ui/editor/notes_editor_bridge.h"
#include "ui/editor/restore_ai_text.h"
#include "ui/kit/text_label.h"

#include <QApplication>
#include <QBoxLayout>
#include <QClipboard>
#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextDocumentFragment>

using namespace Qt::StringLiterals;

namespace pelko {
namespace editor_actions_detail {

// The coordinator as the actions see it, with the toolbar host it was given. A child of the coordinator.
class CoordinatorActions : public QObject, public EditorActionHost
{
public:
    explicit CoordinatorActions(SummaryEditorView::Coordinator &coordinator)
        : QObject(&coordinator)
        , m_coordinator(coordinator)
        , m_toolbar(new FormatToolbarHost(coordinator.textView(), coordinator.toolbarModel(), {}, this))
    {
        // The scroll view is held weakly: once it is gone the inset reads as 0.
        m_toolbar->topInset = [scroll = QPointer<EditorScrollView>(coordinator.scrollView())] {
            return scroll ? scroll->topInset() : 0.0;
        };
    }

    DocTextView *actionTextView() const override { return m_coordinator.textView(); }
    FormatToolbarHost *actionToolbar() const override { return m_toolbar; }
    bool isNotesEditor() const override { return m_coordinator.mode() == DocEditorMode::notes; }
    QUuid actionProjectID() const override
    {
        // Without parameters this is the null id, and the title below is empty.
        return m_coordinator.params() ? m_coordinator.params()->projectID : QUuid();
    }
    QString actionNotesTitle() const override
    {
        return m_coordinator.params() ? m_coordinator.params()->notesTitle : QString();
    }
    void refreshFormatState() override { m_coordinator.refreshFormatState(); }
    void restoreAIOriginal(ChainedNotes::TextRange range) override
    {
        DocTextView *view = m_coordinator.textView();
        if (!view)
            return;
        // The AI text is asked for at the moment of the restore. With no provider, or none to
        // give, restore() still runs and receives an empty optional.
        const auto &params = m_coordinator.params();
        const std::optional<SummaryDocument> ai =
            params && params->aiOriginal ? params->aiOriginal() : std::optional<SummaryDocument>();
        RestoreAIText::restore(*view, range, ai, [this] { m_toolbar->hideToolbar(); });
    }
    void addFeedback(const DocFeedback &note) override
    {
        std::vector<DocFeedback> feedback = m_coordinator.feedback();
        feedback.push_back(note);
        m_coordinator.setFeedback(std::move(feedback));
        // Dirty, then saved at once rather than after the usual pause.
        m_coordinator.scheduleSave();
        // flush() saves only a dirty document, and scheduleSave() is what marks it dirty. In the
        // other order the note would wait for the timer.
        m_coordinator.flush();
    }

private:
    SummaryEditorView::Coordinator &m_coordinator;
    FormatToolbarHost *m_toolbar;
};

} // namespace editor_actions_detail

// The adapter is not stored anywhere: its parent, the coordinator, keeps it alive, and the hooks
// reach it through a guarded pointer or through its toolbar.
void EditorActions::install(SummaryEditorView::Coordinator &coordinator)
{
    auto *actions = new editor_actions_detail::CoordinatorActions(coordinator);
    FormatToolbarHost *toolbar = actions->actionToolbar();
    const QPointer<editor_actions_detail::CoordinatorActions> guard(actions);
    auto &hooks = coordinator.hooks;
    hooks.perform = [guard](const FormatAction &action) {
        if (guard)
            perform(*guard, action);
    };
    hooks.askAI = [toolbar] { toolbar->askFromMenu(); };
    hooks.restoreAIOriginal = [guard](ChainedNotes::TextRange range) {
        if (guard)
            guard->restoreAIOriginal(range);
    };
    hooks.showToolbar = [toolbar] { toolbar->showToolbar(); };
    hooks.hideToolbar = [toolbar] { toolbar->hideToolbar(); };
    hooks.positionToolbar = [toolbar](bool recomputeSide) { toolbar->placeToolbar(recomputeSide); };
    // The parameters are read on each call, not captured, so the hook follows them when they
    // change.
    hooks.updateBridge = [&coordinator] {
        const auto &params = coordinator.params();
        if (!params || !params->bridge || !coordinator.textView())
            return;
        // Has to come first, because the toolbar model and the block info passed to the bridge are
        // what this call fills.
        coordinator.refreshFormatState();
        params->bridge->update(coordinator.toolbarModel(), coordinator.currentInfo(), *coordinator.textView());
    };
    const auto &params = coordinator.params();
    if (params && params->bridge) {
        const QPointer<SummaryEditorView::Coordinator> editor(&coordinator);
        // The bridge gets two callbacks, one to perform an action and one to save. Both hold the
        // editor weakly and do nothing once it is gone.
        params->bridge->attach(
            &coordinator,
            [editor](const FormatAction &action) {
                if (!editor)
                    return;
                editor->perform(action);
                // An action may change no text, and then no text change would bring the bridge up
                // to date.
                editor->updateBridge();
            },
            [editor] {
                if (editor)
                    editor->flush();
            });
    }
}

void EditorActions::perform(EditorActionHost &editor, const FormatAction &action)
{
    using Type = FormatAction::Type;
    DocTextView *view = editor.actionTextView();
    if (!view || view->isReadOnly() || !view->document())
        return;
    FormatToolbarHost *toolbar = editor.actionToolbar();
    // Shared end of the formatting actions: the toolbar shows the new state and is placed again,
    // with false so that its side is not worked out anew.
    const auto followUp = [&] {
        editor.refreshFormatState();
        if (toolbar)
            toolbar->placeToolbar(false);
    };
    const bool selected = view->textCursor().hasSelection();
    switch (action.type) {
    case Type::turnInto:
        // An action without a kind changes nothing here, but the follow-up still runs. setListKind
        // below differs: it passes an empty kind on to the view.
        if (action.kind)
            view->turnInto(*action.kind);
        return followUp();
    case Type::fontStep:
        view->stepFontSize(action.points);
        return followUp();
    case Type::setTextStyle:
        if (action.kind)
            view->setTextStyle(*action.kind);
        return followUp();
    case Type::setListKind:
        view->setListKind(action.kind);
        return followUp();
    case Type::spacingStep:
        view->stepSpacing(action.steps);
        return followUp();
    case Type::bold:
        view->toggleFormat(boldProperty);
        return followUp();
    case Type::italic:
        view->toggleFormat(italicProperty);
        return followUp();
    case Type::strike:
        view->toggleFormat(strikeProperty);
        return followUp();
    case Type::copy: {
        // Returning here leaves the clipboard as it was when nothing is selected.
        if (!selected)
            return;
        const QTextCursor cursor = view->textCursor();
        const auto portable =
            DocStyle::portableText(view->document(), cursor.selectionStart(), cursor.selectionEnd() - cursor.selectionStart());
        // The plain text is trimmed, the rich text goes out as selected.
        DocTextView::writeRichText(*portable, portable->toPlainText().trimmed(), QApplication::clipboard());
        return followUp();
    }
    case Type::deleteSelection:
        if (selected)
            deleteSelection(editor, *view);
        return;
    case Type::feedbackComment:
        if (selected)
            feedbackComment(editor, *view);
        return;
    case Type::askAI:
        if (selected)
            askAI(editor, *view, action.question);
        return;
    case Type::dismiss:
        if (toolbar)
            toolbar->hideToolbar();
        return;
    // Does not ask for a selection: with a bare caret the range has length 0 and starts at the
    // caret.
    case Type::restoreSelection: {
        const QTextCursor cursor = view->textCursor();
        editor.restoreAIOriginal({cursor.selectionStart(), cursor.selectionEnd() - cursor.selectionStart()});
        return;
    }
    case Type::formatPainter:
        formatPainter(*view);
        return;
    }
}

void EditorActions::deleteSelection(EditorActionHost &editor, DocTextView &view)
{
    const QTextCursor cursor = view.textCursor();
    // performEdit() is told the range and the empty replacement before the removal runs, and it
    // can refuse. In that case the text, the toolbar and the snackbar stay as they are.
    const bool deleted = view.performEdit({cursor.selectionStart(), cursor.selectionEnd() - cursor.selectionStart()},
                                          QString(), [&] {
                                              QTextCursor edit = view.textCursor();
                                              edit.removeSelectedText();
                                              view.setTextCursor(edit);
                                          });
    if (!deleted)
        return;
    if (FormatToolbarHost *toolbar = editor.actionToolbar())
        toolbar->hideToolbar();
    // The snackbar can outlast the view, so its undo holds the view weakly.
    SnackbarCenter::shared().show(appLocalized(u"已删除所选内容"_s),
                                  [target = QPointer<DocTextView>(&view)] {
                                      if (target)
                                          target->undoStep();
                                  },
                                  kToastSeconds);
}

void EditorActions::feedbackComment(EditorActionHost &editor, DocTextView &view)
{
    // The excerpt is exactly what is selected, spaces at its ends included.
    QString excerpt = view.textCursor().selectedText();
    // selectedText() marks paragraph and line breaks with the Unicode separators U+2029 and
    // U+2028; the note stores ordinary newlines.
    excerpt.replace(QChar::ParagraphSeparator, u'\n');
    excerpt.replace(QChar::LineSeparator, u'\n');
    // The dialog runs an event loop of its own, during which the view may be deleted. The excerpt
    // is therefore taken beforehand, and the view is looked at again afterwards.
    const QPointer<DocTextView> guard(&view);
    const std::optional<QString> comment = askFeedbackComment(&view);
    if (comment) {
        DocFeedback note;
        note.date = Clock::shared().now();
        note.rating = DocFeedback::Rating::comment;
        note.excerpt = excerpt;
        note.comment = *comment;
        editor.addFeedback(note);
    }
    if (!guard)
        return;
    editor.refreshFormatState();
    if (FormatToolbarHost *toolbar = editor.actionToolbar())
        toolbar->placeToolbar(false);
}

void EditorActions::askAI(EditorActionHost &editor, DocTextView &view, const QString &question)
{
    // Trimmed, unlike the feedback excerpt, and with its breaks already turned into newlines by
    // toPlainText().
    const QString quote = view.textCursor().selection().toPlainText().trimmed();
    FormatToolbarHost *toolbar = editor.actionToolbar();
    // Notes are answered inside the toolbar. A summary's question is posted to the chat with its
    // project id, and the chat page is brought up.
    if (editor.isNotesEditor()) {
        if (toolbar)
            toolbar->askInline(question, quote, editor.actionNotesTitle());
        return;
    }
    ChatAskBus::shared().post(editor.actionProjectID(), question, quote, std::nullopt);
    ChatPanelState::shared().showChatPage();
    if (toolbar)
        toolbar->placeToolbar(false);
}

// Works as a switch: a held format is dropped, otherwise the one at the selection is picked up.
// The coordinator's selectionSettled() applies it to the next selection.
void EditorActions::formatPainter(DocTextView &view)
{
    if (view.painted)
        view.painted.reset();
    else
        view.pickUpFormat();
    // Read from the view after the switch, so the panel does not show an armed painter when
    // nothing was picked up.
    ChatPanelState::shared().setPainterArmed(view.painted.has_value());
}

// Blocks until the dialog closes. The dialog lives on the stack and owns its widgets, so they all
// go when the function returns.
std::optional<QString> EditorActions::askFeedbackComment(QWidget *parent)
{
    QDialog dialog(parent);
    dialog.setWindowTitle(appLocalized(u"反馈问题"_s));
    dialog.setWindowModality(Qt::ApplicationModal);
    auto *column = new QVBoxLayout(&dialog);
    auto *title = new TextLabel(appLocalized(u"反馈问题"_s), &dialog);
    QFont bold = title->font();
    bold.setBold(true);
    title->setFont(bold);
    column->addWidget(title);
    // The note travels with the summary document, which syncs with the recording: the dialog promises nothing
    // about where it stays.
    column->addWidget(new TextLabel(appLocalized(u"说说这段哪里不对。"_s), &dialog));
    auto *field = new QLineEdit(&dialog);
    field->setObjectName(u"feedbackField"_s);
    field->setAccessibleName(appLocalized(u"说说这段哪里不对。"_s));
    field->setFixedSize(300, 24);
    field->setPlaceholderText(appLocalized(u"例如：这里漏掉了一个要点"_s));
    column->addWidget(field);
    auto *buttons = new QDialogButtonBox(&dialog);
    QPushButton *save = buttons->addButton(appLocalized(u"保存反馈"_s), QDialogButtonBox::AcceptRole);
    buttons->addButton(appLocalized(u"取消"_s), QDialogButtonBox::RejectRole);
    // Return in the text field then saves.
    save->setDefault(true);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    column->addWidget(buttons);
    field->setFocus(Qt::OtherFocusReason);
    // Only a truly empty field counts as no comment; one made of spaces is returned as typed.
    if (dialog.exec() != QDialog::Accepted || field->text().isEmpty())
        return std::nullopt;
    return field->text();
}

} // namespace pelko

#pragma once
// What each format action does in an editor: the text view's commands over the selection, copy, delete with an
// undoable toast, a feedback note saved with the document at once, Ask AI (the chat side panel for a summary, the
// toolbar's inline answer for notes), restoring the AI text and the format painter. Every action passes the
// editor's checks first: a read-only editor, or one without its text view, ignores them all.
#include "model/document/chained_notes.h"
#include "ui/editor/format_action.h"
#include "ui/editor/summary_editor_view.h"

#include <QString>
#include <QUuid>
#include <optional>

class QWidget;

namespace pelko {

class DocTextView;
class FormatToolbarHost;
struct DocFeedback;

// The editor an action runs in (its coordinator).
class EditorActionHost
{
public:
    virtual ~EditorActionHost() = default;
    virtual DocTextView *actionTextView() const = 0;
    virtual FormatToolbarHost *actionToolbar() const = 0;
    virtual bool isNotesEditor() const = 0;
    // The recording the document belongs to.
    virtual QUuid actionProjectID() const = 0;
    virtual QString actionNotesTitle() const = 0;
    virtual void refreshFormatState() = 0;
    virtual void restoreAIOriginal(ChainedNotes::TextRange range) = 0;
    // Appends the note to the document's feedback, marks the editor dirty and saves at once.
    virtual void addFeedback(const DocFeedback &note) = 0;
};

class EditorActions
{
public:
    static constexpr double kToastSeconds = 6;

    static void perform(EditorActionHost &editor, const FormatAction &action);

    // Gives an editor its toolbar host and plugs the actions, the restore of AI text, the toolbar and the notes
    // bridge into its coordinator. Once, when the editor is made, before its first load.
    static void install(SummaryEditorView::Coordinator &coordinator);

    // The feedback dialog, modal over `parent`: the comment as typed, none when cancelled or left empty.
    static std::optional<QString> askFeedbackComment(QWidget *parent);

private:
    static void deleteSelection(EditorActionHost &editor, DocTextView &view);
    static void feedbackComment(EditorActionHost &editor, DocTextView &view);
    static void askAI(EditorActionHost &editor, DocTextView &view, const QString &question);
    static void formatPainter(DocTextView &view);
};

} // namespace pelko

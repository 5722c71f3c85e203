#pragma once
// The one embeddable editor of block documents: a recording's summary on the project page, notes in the side
// panel and in shared live notes. The host hands it its parameters on every change of its own state (update());
// the editor applies them by its rules: a new docKey reloads (after saving pending edits to the old document's
// handler), a new replaceToken replaces the text in place, the same key and token never touch edits in progress.
// Its coordinator carries the editing behaviour and the save state.
#include "model/document/summary_document.h"
#include "ui/editor/doc_editor_mode.h"

#include <QUuid>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>

namespace pelko {

class DocFooterContainer;
class DocTextView;
class EditorScrollView;
class NotesEditorBridge;

class SummaryEditorView : public QWidget
{
    Q_OBJECT
public:
    class Coordinator;

    struct Params {
        // Identity of the document version on screen; "chained-…" locks chapter titles.
        QString docKey;
        // Read only when a load or a replace happens.
        SummaryDocument document;
        QUuid projectID;
        qreal topMargin = 0;
        qreal bottomMargin = 0;
        QString query;
        std::optional<qint64> activeBlock;
        int focusToken = 0;
        std::function<void(const SummaryDocument &)> onSave;
        std::function<void(qint64)> onJump;
        // The AI-written document the blocks derive from; built anew on every call.
        std::function<std::optional<SummaryDocument>()> aiOriginal;
        DocEditorMode mode = DocEditorMode::summary;
        // Outside format controls of a notes editor; non-owning.
        NotesEditorBridge *bridge = nullptr;
        QString notesTitle;
        std::optional<QString> placeholder;
        // Makes the summary's footer view; called again only when footerKey changes.
        std::function<QWidget *()> footer;
        std::optional<DocFooterKey> footerKey;
        std::optional<qint64> scrollOrigin;
        int scrollToken = 0;
        std::function<void(qint64)> onVisibleChapter;
        bool editable = true;
        int focusEndToken = 0;
        int replaceToken = 0;
        std::function<void()> onType;
        // Receives the scroll offset measured from the top of the content.
        std::function<void(qreal)> scrollSink;
    };

    explicit SummaryEditorView(Params params, QWidget *parent = nullptr);
    // Takes the editor down: pending edits are saved first.
    ~SummaryEditorView() override;

    void update(Params params);
    // The parameters of the last update.
    const Params &params() const;

    DocTextView *textView() const { return m_textView; }
    EditorScrollView *scrollView() const { return m_scroll; }
    // The footer container of a summary with a footer; none otherwise.
    DocFooterContainer *footerContainer() const;
    Coordinator &coordinator() const { return *m_coordinator; }

private:
    EditorScrollView *m_scroll;
    DocTextView *m_textView;
    std::unique_ptr<Coordinator> m_coordinator;
};

} // namespace pelko

#pragma once
// The companion of one hosted block editor: the text view's host, the keeper of the editor's state between host
// updates and of everything that reacts to typing and selecting. It saves 0.6 seconds after the last edit (and
// at teardown) to the save handler of the document the edits were made in, keeps block formats right when text
// is typed at a paragraph start, mirrors the selection into the format toolbar and the chat quote, keeps the
// caret out of locked chapter titles, reports the chapter at the top of the view, routes link clicks and filters
// the spelling flags. It holds its views weakly: once they are gone every step does nothing.
#include "model/document/block_info.h"
#include "model/document/chained_notes.h"
#include "model/document/doc_feedback.h"
#include "ui/editor/doc_text_view_host.h"
#include "ui/editor/format_toolbar_model.h"
#include "ui/editor/summary_editor_view.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QTextEdit>
#include <QVariant>
#include <functional>
#include <memory>
#include <optional>

namespace pelko {

class DocTextView;
class EditorScrollView;
class ScheduledCall;

class SummaryEditorView::Coordinator : public QObject, public DocTextViewHost
{
    Q_OBJECT
public:
    using TextRange = ChainedNotes::TextRange;
    static constexpr int kSaveDelayMs = 600;
    static constexpr int kScrollAnimationMs = 300;

    Coordinator();
    ~Coordinator() override;

    // What other editor parts plug in: the toolbar host, the actions, restoring AI text, the notes bridge. Each
    // is optional; without it the step does what the editor does on its own (nothing, or the basic form).
    struct Hooks {
        std::function<void(const FormatAction &)> perform;
        std::function<void()> askAI;
        std::function<void(TextRange)> restoreAIOriginal;
        std::function<void()> showToolbar;
        std::function<void()> hideToolbar;
        std::function<void(bool recomputeSide)> positionToolbar;
        // The mirrored format state of a notes editor's outside controls.
        std::function<void()> updateBridge;
    };
    Hooks hooks;

    // Wiring by the view (at making).
    void attach(DocTextView *textView, EditorScrollView *scroll);
    const std::optional<Params> &params() const { return m_parent; }
    void setParams(Params params) { m_parent = std::move(params); }
    DocTextView *textView() const;
    EditorScrollView *scrollView() const;
    FormatToolbarModel &toolbarModel() { return m_toolbarModel; }
    DocEditorMode mode() const { return m_parent ? m_parent->mode : DocEditorMode::summary; }

    // State, read by the view and by tests.
    const QString &loadedKey() const { return m_loadedKey; }
    bool isDirty() const { return m_dirty; }
    bool isLoading() const { return m_loading; }
    bool hasPendingSave() const { return bool(m_saveTask); }
    const std::vector<DocFeedback> &feedback() const { return m_feedback; }
    void setFeedback(std::vector<DocFeedback> feedback) { m_feedback = std::move(feedback); }
    std::optional<qint64> lastChapter() const { return m_lastChapter; }
    bool isZoomInstalled() const { return !m_zoomTokens.empty(); }
    bool isMagnifying() const { return m_magnifying; }
    const BlockInfo &currentInfo() const { return m_currentInfo; }

    // Loading and saving.
    void loadDocument(std::vector<DocBlock> blocks, std::vector<DocFeedback> feedback, const QString &key);
    // Hands the edited document to onSave when anything changed.
    void flush();
    // Arms the save 0.6 seconds from now; every edit restarts the wait.
    void scheduleSave();
    // Replaces the content from `blocks` keeping selection and scroll; saves nothing.
    void replaceContent(const std::vector<DocBlock> &blocks);
    // Takes in a document another writer stored (a sync) in place of the text, without saving what was typed first:
    // `blocks` already hold what was typed, merged in. The caret stays in the paragraph of the same text (after a
    // paragraph the other writer rewrote, at the place it had), the view where it was. With `unsaved` the text is
    // the user's edit, saved as any edit is; otherwise it is the stored one and nothing is pending.
    void takeIncoming(const std::vector<DocBlock> &blocks, bool unsaved);
    // Takes the editor down: saves, remembers the selection, lets the chat quote go.
    void dismantle();

    void applyEditable(bool editable);
    void focusAtEnd();
    void applySearchHighlights(const QString &query, std::optional<qint64> active, int token);
    void scrollToOrigin(qint64 origin, bool animated);
    void animateScroll(qreal y);
    void installZoom();
    void fitTextWidth(bool keepCaretVisible);
    TextRange clampedParagraphRange(qsizetype location, qsizetype length) const;
    std::optional<qint64> blockOrigin(qsizetype index) const;

    // The selection reached a resting state: toolbar, chat quote and format painter.
    void selectionSettled();
    // The clip view moved: zoom width, scroll sink, visible chapter.
    void boundsChanged();
    // The link rule: "pelko-seg:" with a decimal whole number jumps; every other address is a web link.
    static std::optional<qint64> segmentNumber(const QUrl &url);
    // The search highlights and the spelling flags shown now.
    QList<QTextEdit::ExtraSelection> searchSelections() const { return m_searchSelections; }
    QList<QTextEdit::ExtraSelection> spellingSelections() const { return m_spellSelections; }
    // Spelling is checked as the user types (notes editors).
    bool checksSpelling() const { return m_checksSpelling; }
    void setChecksSpelling(bool on);
    // Checks the paragraphs whose text changed since they were last checked.
    void checkSpelling();

    // DocTextViewHost
    void selectionChanged(DocTextView &view) override;
    void clickedOnLink(DocTextView &view, const QUrl &url, qsizetype index) override;
    void textDidChange(DocTextView &view) override;
    void askAI() override;
    void perform(const FormatAction &action) override;
    void restoreAIOriginal(ChainedNotes::TextRange range) override;
    void refreshFormatState() override;
    void positionToolbar(bool recomputeSide) override;
    void hideToolbar() override;
    std::optional<Misspelling> misspellingAt(qsizetype index) const override;
    void showToolbar();
    void updateBridge();

    // Selections kept by document key while an editor is taken down, so that the same document opens where the
    // user left it.
    static QHash<QString, TextRange> &savedSelections();

private:
    void selectionDidChange();
    // The text made from `blocks`, the selection put back at its paragraphs moved by `paragraphOf` and the view
    // where it was.
    void reloadKeepingSelection(const std::vector<DocBlock> &blocks, const std::function<int(int)> &paragraphOf);
    void contentsChanged(int position, int removed, int added);
    void flushPendingRestyle();
    void applyExtraSelections();
    void zoomChanged(QObject *sender);
    // The text drawn at the scroll view's magnification.
    void applyMagnification();

    std::optional<Params> m_parent;
    QPointer<DocTextView> m_tv;
    QPointer<EditorScrollView> m_scroll;
    QString m_loadedKey;
    std::optional<DocFooterKey> m_lastFooterKey;
    std::vector<DocFeedback> m_feedback;
    std::unique_ptr<ScheduledCall> m_saveTask;
    bool m_dirty = false;
    bool m_loading = false;
    FormatToolbarModel m_toolbarModel;
    QString m_lastQuery;
    std::optional<qint64> m_lastActive;
    int m_lastToken = -1;
    int m_lastScrollToken = -1;
    int m_lastReplaceToken = 0;
    std::vector<QMetaObject::Connection> m_zoomTokens;
    bool m_magnifying = false;
    std::optional<qint64> m_lastChapter;
    std::optional<TextRange> m_pendingRestyle;
    // Paragraphs made by a multi-line insertion at a paragraph start: they take the format of the text before.
    std::optional<TextRange> m_startInsertion;
    // The format of the paragraph such an insertion landed in.
    QVariant m_landedSignature;
    int m_lastFocusEndToken = 0;
    bool m_adjustingSelection = false;
    BlockInfo m_currentInfo;
    std::optional<std::pair<qsizetype, qsizetype>> m_lastSelection;
    QList<QTextEdit::ExtraSelection> m_searchSelections;
    QList<QTextEdit::ExtraSelection> m_spellSelections;
    bool m_checksSpelling = false;

    friend class SummaryEditorView;
};

} // namespace pelko

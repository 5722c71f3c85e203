#pragma once
// The block document editor's text view: a QTextEdit over one QTextDocument whose blocks are the document's
// paragraphs. It keeps its own state and display right: the chapter-title lock of chained notes, the typing
// format, the placeholder, the custom caret, appearance and theme changes, the horizontal inset, the hover block
// handle and cursors, and the geometric queries the editing commands use. Every change of the text passes the
// one guard: shouldChangeText() before, didChangeText() after (performEdit() does both).
#include "export/document_exporter.h"
#include "model/document/block_info.h"
#include "model/document/chained_notes.h"
#include "ui/editor/doc_layout_manager.h"
#include "ui/editor/doc_style.h"
#include "ui/editor/editor_key.h"

#include <QPointer>
#include <QTextEdit>
#include <functional>
#include <memory>
#include <optional>

class QClipboard;
class QDrag;
class QMenu;
class QMimeData;
class QTextBlock;

namespace pelko {

class DocTextViewHost;
class BlockHandleView;
class DocCaret;
class ScheduledCall;
struct SummaryDocument;
namespace doc_block_drag_detail {
struct HandleDrag;
}

using TextRange = ChainedNotes::TextRange;

class DocTextView : public QTextEdit
{
    Q_OBJECT
public:
    explicit DocTextView(QWidget *parent = nullptr);
    ~DocTextView() override;

    // A new editor, configured, 600 by 400 points; its text column follows the view's width. The host builds
    // every editor with it.
    static DocTextView *makeEditor(QWidget *parent = nullptr);
    // The kind of the paragraph at `index`; none when the index is outside the text or the paragraph has no
    // block format. The kind is read at the paragraph's first character.
    static std::optional<DocBlockKind> paragraphKind(qsizetype index, const QTextDocument *storage);

    // The format the format painter holds.
    struct PaintedFormat {
        bool bold = false;
        bool italic = false;
        bool strike = false;
        // None removes an explicit size.
        std::optional<double> size;
        BlockInfo block;
        bool operator==(const PaintedFormat &) const = default;
    };

    // Non-owning; the host clears it before it goes away.
    DocTextViewHost *host() const { return m_host; }
    void setHost(DocTextViewHost *host) { m_host = host; }

    bool locksChapterTitles = false;
    bool formattingEnabled = true;
    bool showsBlockHandle = true;
    std::optional<qreal> sideInset;
    bool zoomable = false;
    std::optional<QString> placeholderText;
    bool keepsStyleOnEnter = false;
    bool offersAIOriginal = true;
    bool firstLineIsDefaultTitle = false;
    std::optional<BlockInfo> emptyTypingInfo;
    bool customCaret = false;
    std::optional<TextRange> hoverParagraph;
    qreal appliedSizeDelta = 0;
    // The format painter's pick-up; none while it is not armed.
    std::optional<PaintedFormat> painted;
    // Set by the drop handling while a drop from another application is read: rich types are read as plain text.
    bool plainDrop = false;
    // A drag of blocks out of the view is running.
    bool blockDragging = false;
    // That drag's blocks were dropped on this very view.
    bool droppedOnSelf = false;

    DocLayoutManager &layoutManager() { return m_layout; }
    const DocLayoutManager &layoutManager() const { return m_layout; }
    BlockHandleView *handle() const { return m_handle; }

    // Loads a document and restyles the whole text.
    void loadDocument(const SummaryDocument &document);
    SummaryDocument currentDocument() const;
    // The text with "\n" between paragraphs, as the chapter helpers read it.
    QString plainString() const;
    qsizetype textLength() const;

    // The guard. `replacement` is none for a change of formats only.
    bool shouldChangeText(TextRange range, const std::optional<QString> &replacement);
    void didChangeText();
    // Runs `change` (formats the host sets itself, joined to the last edit step) without counting it as an edit:
    // it is neither restyled again nor reported as a text change.
    void withoutEditTracking(const std::function<void()> &change);
    // Whether a change of the text now is an edit to restyle: not while the view loads, restyles or steps through
    // its undo history.
    bool tracksEdits() const { return !m_restyling; }
    // A primary-button press in the text has not been released yet (a drag selection may be under way).
    bool isMouseDown() const { return m_mouseDown; }
    // Asks the guard, runs `change`, then finishes the edit. False (and nothing run) when refused.
    bool performEdit(TextRange range, const std::optional<QString> &replacement, const std::function<void()> &change);

    // The typing format: the character format the next typed character gets, carrying the private run keys.
    QTextCharFormat typingAttributes() const { return currentCharFormat(); }
    void setTypingAttributes(const QTextCharFormat &attributes) { applyTypingAttributes(attributes); }
    void applyTypingAttributes(QTextCharFormat attributes);
    void normalizeChapterTyping();
    void demoteStrayChapterTitles();
    // The bold, italic, strike and size keys of the typing format, those present.
    QTextCharFormat typingRunAttributes() const;

    std::optional<qint64> blockOrigin(qsizetype location) const;
    TextRange paragraphRange(qsizetype location) const;
    // The paragraph under a point of the viewport, when the point is within 6 points of one of its lines.
    std::optional<TextRange> paragraphRange(QPointF point) const;
    // Viewport coordinates.
    QRectF rectForCharacters(TextRange range) const;
    QRectF firstLineRect(TextRange range) const;
    bool isOverText(QPointF point) const;
    bool isOverFloatingOverlay(QPointF point) const;
    // Where the document's (0, 0) lies in the viewport, and the left edge of the column there. The horizontal
    // inset is the viewport's margin inside the view, so the column starts at the viewport's left edge.
    QPointF documentOrigin() const;
    QPointF containerOrigin() const;
    qreal currentInset() const;

    void updatePlaceholder();
    void updateCaret();
    void scheduleCaretUpdate();
    // The caret's rectangle in viewport coordinates; none without a place for it.
    std::optional<QRectF> caretRect() const;
    DocCaret *caret() const { return m_caret; }

    void applyTheme();
    void reapplyAppearanceSizeDrop();
    void updateHover(QPointF point);

    // Editing commands (doc_text_view_commands.cpp). Each is one undo step and passes the guard; a refused one
    // changes nothing, not even the typing format. On the open last line the block commands set the typing
    // format only.
    void turnInto(DocBlockKind kind);
    void setTextStyle(DocBlockKind style);
    void setListKind(std::optional<DocBlockKind> kind);
    void stepSpacing(int step);
    // `key` is boldProperty, italicProperty, strikeProperty or codeProperty.
    void toggleFormat(DocProperty key);
    void stepFontSize(double step);
    void applyBlockInfo(const BlockInfo &info, TextRange paragraph);
    bool isBoldActive() const;
    bool isInlineActive(DocProperty key) const;

    // Return, backward delete and Tab / Shift-Tab with the list rules; false where the standard key runs.
    void insertNewline();
    bool deleteBackward();
    bool indentParagraph(int step);
    // Pastes the clipboard's plain text in the typing format; an image alone gives a toast and changes nothing.
    void pasteAsPlainText();

    // HTML, RTF and plain text of `text`, in that order of formats (RTF left out when it cannot be made).
    static QMimeData *richTextMimeData(const QTextDocument &text, const QString &plainText);
    // Replaces the clipboard's content with richTextMimeData(); always true.
    static bool writeRichText(const QTextDocument &text, const QString &plainText, QClipboard *clipboard);

    // Block moves (doc_block_move.cpp). selectBlocks selects `range` without its trailing line break and tells the
    // host. moveBlocks moves the whole paragraphs covering `range` to the paragraph boundary nearest `point`
    // (viewport coordinates) as one undo step named "移动段落"; false when nothing moved. A move the guard refuses,
    // at removal or at insertion, leaves the text as it was.
    void selectBlocks(TextRange range);
    // `range` clamped to the text and without its trailing line break.
    TextRange withoutTrailingBreak(TextRange range) const;
    // The selection is not empty and overlaps `range` or starts at its start.
    bool selectionMeets(TextRange range) const;
    bool moveBlocks(TextRange range, QPointF point);
    // A handle drag's end: the move, and when the text moved, the toast "已移动段落" with Undo for 6 seconds.
    bool moveBlocksAnnounced(TextRange range, QPointF point);
    // The drag type of blocks dragged out of a view; its text is the source range as "location,length".
    static constexpr auto kBlockDragType = "dud.aved.izava.doc-block";
    static QString blockDragText(TextRange range);
    // The range of a block drag's text; none unless it is exactly two decimal numbers joined by ",", neither
    // negative.
    static std::optional<TextRange> parseBlockDragText(const QString &text);
    // A document export being dragged; no stage of a drop on the editor accepts it.
    static constexpr auto kExportDragType = DocumentExporter::kExportDragMimeType;

    // The handle drag (doc_block_drag.cpp), driven by the grip's mouse events. dragBlocks starts it with the
    // grip's paragraph and the press point (viewport coordinates): the source is veiled and a picture of it, the
    // ghost, follows the pointer; a bar shows where the blocks would land. Once the pointer leaves the view the
    // drag becomes a system drag (beginBlockDragOut). endBlockDrag moves the blocks when the pointer travelled
    // 3 points or more, else selects the grip's paragraph.
    void dragBlocks(TextRange paragraph, QPointF start);
    void continueBlockDrag(QPointF point);
    void endBlockDrag(QPointF point);
    bool isHandleDragging() const { return bool(m_handleDrag); }
    // The overlay of a handle drag (veil, drop bar, ghost) while it runs, and the drop bar when one is shown;
    // viewport coordinates.
    QWidget *blockDragLayer() const;
    std::optional<QRectF> dropIndicatorRect() const;
    // Starts the system drag of the blocks in `range` (joined with a selection that meets it) from `point`.
    void beginBlockDragOut(TextRange range, QPointF point);
    // What a drag of `range` carries: RTF and HTML of the portable text, its plain text trimmed, and the block
    // type with "location,length".
    QMimeData *blockDragMimeData(TextRange range) const;
    // The picture of the blocks in `rect` (viewport coordinates) on a rounded card; empty when under 1 point.
    QPixmap blockSnapshot(const QRectF &rect);

    // The drop rules, apart from Qt's events so that they can be asked of prepared data. dragOperation: no
    // operation for an export, a move for this view's own block drag, none for the standard answer.
    static bool isExportDrag(const QMimeData *data);
    std::optional<Qt::DropAction> dragOperation(const QMimeData *data, bool fromSelf) const;
    // The drop: an export fails; this view's own blocks move to `point` (viewport coordinates); anything else
    // is the standard drop of `event`, read as plain text unless it comes from this view.
    bool performDrop(const QMimeData *data, bool fromSelf, QPointF point, QDropEvent *event);

    // The format painter (in doc_text_view_commands.cpp). pickUpFormat holds the format at the selection or
    // before the caret; applyPaintedFormat writes it over a non-empty selection once (the block part only
    // without the chapter lock) and lets it go.
    void pickUpFormat();
    void applyPaintedFormat();
    void applyBlockFormat(const PaintedFormat &format);

    // The caret stands on the line after a final line break (or in an empty text), which only the typing
    // format describes.
    bool isOnOpenLastLine() const;
    // An input method is composing here: its preedit string shows and has been neither committed nor cleared.
    bool isComposing() const { return m_composing; }
    BlockInfo typingBlockInfo() const;

    // The toast's Undo: the view's undo history takes back one step.
    void undoBlockMove();
    // Undo of the last step, the caret put at the end of what the step changed.
    void undoStep() { stepHistory(true); }
    // Redo of the step undone last, the caret put as for undo.
    void redoStep() { stepHistory(false); }
    // Names the step just made (a catalogue key), for undoActionName().
    void nameUndoStep(const QString &catalogueKey);
    // The name of the step Undo would take back, when that step was named (in the in-app language); else empty.
    QString undoActionName() const;

    // The menu of a right-click at a viewport point (doc_context_menu.cpp): the editor's commands over the
    // selection, or the standard menu when nothing is selected or the host is gone. Owned by the caller.
    QMenu *contextMenu(QPointF point);

    // The rubber band of a drag beside the text, while it is shown.
    QWidget *marqueeLayer() const { return m_marqueeLayer; }
    void animateTodoCheck(qsizetype paragraph, bool checked);

protected:
    // Runs the system drag; the tests replace it, as Qt's runs a loop of its own until the button is released.
    virtual Qt::DropAction execBlockDrag(QDrag *drag);
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void inputMethodEvent(QInputMethodEvent *event) override;
    void insertFromMimeData(const QMimeData *source) override;
    QMimeData *createMimeDataFromSelection() const override;
    void dropEvent(QDropEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void changeEvent(QEvent *event) override;
    void scrollContentsBy(int dx, int dy) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    bool event(QEvent *event) override;
    bool viewportEvent(QEvent *event) override;

private:
    void stepHistory(bool back);
    void configure();
    void applyPalette();
    // Restyles the whole text as part of the last edit step.
    void restyleAll();
    // The range of the edit a key press would make; none for keys that change no text.
    std::optional<std::pair<TextRange, QString>> keyEdit(QKeyEvent *event) const;
    void noteContentsChange(int position, int removed, int added);
    void finishPendingEdit();
    void updateInset();
    QRectF handleRectInViewport() const;
    ChainedNotes::OriginLookup originLookup() const;
    std::optional<qsizetype> linkIndexAt(QPointF point, QUrl *url) const;
    // The font of the character at `position` of the block (the block's own when none is there).
    static QFont fontAt(const QTextBlock &block, int position);
    static qreal fontSize(const QFont &font);

    // The typing format of `info` with the run format of the current typing format kept.
    void setTypingFor(const BlockInfo &info);
    void changeBlocks(const std::function<BlockInfo(const BlockInfo &)> &rule);
    bool handleEditingKey(QKeyEvent *event);
    // Ctrl+Tab and Escape move the focus on to the next control, Ctrl+Shift+Tab back, since Tab itself writes or
    // indents here; true when the key was one of them.
    bool leaveByKey(QKeyEvent *event);
    bool toggleTodoAt(QPointF point);
    bool trackMarquee(QMouseEvent *event);
    // The whole paragraphs covering `range`.
    TextRange wholeParagraphs(TextRange range) const;
    // Where blocks dropped at `point` land: the start of the paragraph under it when above its middle, else its
    // end; none without a paragraph there.
    std::optional<qsizetype> dropTargetUnder(QPointF point) const;
    // The view's whole rectangle in viewport coordinates, side margins included.
    QRectF visibleViewRect() const;
    // The rectangles of the first and the last paragraph of `range` joined, clipped to the view when they meet it.
    QRectF blocksRect(TextRange range) const;
    void selectParagraphs(const QRectF &band);
    qsizetype caretIndex(QPointF point) const;

    DocTextViewHost *m_host = nullptr;
    // The named undo step: the undo history's depth right after it, and its catalogue key.
    std::optional<std::pair<int, QString>> m_undoName;
    DocLayoutManager m_layout;
    BlockHandleView *m_handle = nullptr;
    DocCaret *m_caret = nullptr;
    std::optional<TextRange> m_edited;
    qreal m_inset = -1;
    // A margin's mouse event is on its way to the viewport; one the viewport leaves unhandled comes back here.
    bool m_forwardingMouse = false;
    // The viewport has just left a mouse event unhandled, which Qt passes up to this view next (as a copy): it goes
    // on to the parents from here, not back to the viewport.
    bool m_viewportLeftMouse = false;
    bool m_restyling = false;
    bool m_composing = false;
    bool m_inEdit = false;
    bool m_mouseDown = false;
    std::optional<QUrl> m_pressedLink;
    // A press beside the text, in document coordinates, until the mouse is released.
    std::optional<QPointF> m_marqueeStart;
    bool m_marqueeMoved = false;
    QPointer<QWidget> m_marqueeLayer;
    std::unique_ptr<ScheduledCall> m_todoCompletion;
    std::unique_ptr<doc_block_drag_detail::HandleDrag> m_handleDrag;
};

} // namespace pelko

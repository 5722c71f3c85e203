/*
 * Connects a text view and its scroll view to the model: it loads blocks, saves edits after a
 * pause, restyles changed text and reports selection, scrolling and links. An edit passes through
 * in two stages. contentsChanged() notes the touched paragraphs, then textDidChange() restyles
 * them, schedules the save and refreshes toolbar, spelling and bridge. Loads set m_loading so that
 * neither stage takes them for typing. attach() has to come first, since loading, saving and
 * styling do nothing without a text view. Toolbar and action calls go out through hooks, which may
 * be empty.
 */
#include "ui/editor/editor_coordinator.h"

#include "ai/chat_quote_state.h"
#include "core/bilingual_text.h"
#include "core/clock.h"
#include "core/text_safety.h"
#include "live/three_way_merge.h"
#include "ui/chat/chat_panel_state.h"
#include "ui/editor/doc_style.h"
#include "ui/editor/doc_text_view.h"
#include "ui/editor/doc_zoom.h"
#include "ui/editor/editor_scroll_view.h"
#include "ui/editor/notes_editor_bridge.h"
#include "ui/editor/spell_checker.h"
#include "ui/kit/appearance.h"
#include "ui/transcript/page_search_query.h"

#include <QAbstractTextDocumentLayout>
#include <QRegularExpression>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextLayout>
#include <algorithm>

using namespace Qt::StringLiterals;

namespace pelko {

namespace editor_coordinator_detail {

// The spelling flags of one paragraph, with the text they were found in.
class SpellingData : public QTextBlockUserData
{
public:
    // The flags hold only while this equals the block's text; checkSpelling() compares the two.
    QString text;
    QList<SpellChecker::Misspelling> flags;
};

QColor searchHighlight(bool active)
{
    // The system yellow, strong on the paragraph of the current match.
    const bool dark = Appearance::currentColorScheme() == ColorScheme::dark;
    QColor color = dark ? QColor(0xFF, 0xD6, 0x0A) : QColor(0xFF, 0xCC, 0x00);
    color.setAlphaF(active ? 0.7f : 0.3f);
    return color;
}

bool isChapterTitle(const QTextBlock &block)
{
    const std::optional<BlockInfo> info = DocStyle::blockInfo(block);
    return info && ChainedNotes::isHeadingMarker(info->origin);
}

// The anchor goes to `from` and the caret to `to`. Callers that pass a selection's start and end
// therefore get it back running forward, whichever way it was made.
QTextCursor selectionCursor(QTextDocument *document, qsizetype from, qsizetype to)
{
    QTextCursor cursor(document);
    cursor.setPosition(int(from));
    cursor.setPosition(int(to), QTextCursor::KeepAnchor);
    return cursor;
}

// A position as a paragraph and an offset inside it, so that it survives the text being rebuilt.
struct ParagraphPosition {
    int paragraph;
    int offset;
};

ParagraphPosition paragraphPosition(const QTextDocument *document, int position)
{
    const QTextBlock block = document->findBlock(position);
    return {block.blockNumber(), position - block.position()};
}

// Counterpart of paragraphPosition() that also copes with a text that has become shorter.
int characterPosition(const QTextDocument *document, ParagraphPosition position)
{
    const QTextBlock block = document->findBlockByNumber(position.paragraph);
    // A paragraph past the end becomes the last caret place; characterCount() includes the closing
    // separator, hence the minus 1.
    if (!block.isValid())
        return document->characterCount() - 1;
    // A block's length includes its separator, so length - 1 is the end of the paragraph. Offset
    // 12 in a paragraph that now has 5 characters becomes 5.
    return block.position() + std::clamp(position.offset, 0, block.length() - 1);
}

} // namespace editor_coordinator_detail

SummaryEditorView::Coordinator::Coordinator()
{
    // Goes through perform(), which looks up the hook when called, so the hooks may be filled
    // after construction.
    m_toolbarModel.perform = [this](const FormatAction &action) { perform(action); };
}

SummaryEditorView::Coordinator::~Coordinator()
{
    // Cuts the zoom connections while the members their slots use still exist; QObject's own
    // destructor would do so only after those are gone.
    for (const QMetaObject::Connection &token : m_zoomTokens)
        QObject::disconnect(token);
}

QHash<QString, ChainedNotes::TextRange> &SummaryEditorView::Coordinator::savedSelections()
{
    // One table for the whole process, so a selection outlives its editor: dismantle() writes it
    // under the document's key and loadDocument() reads it.
    static QHash<QString, TextRange> selections;
    return selections;
}

DocTextView *SummaryEditorView::Coordinator::textView() const
{
    return m_tv;
}

EditorScrollView *SummaryEditorView::Coordinator::scrollView() const
{
    return m_scroll;
}

void SummaryEditorView::Coordinator::attach(DocTextView *textView, EditorScrollView *scroll)
{
    m_tv = textView;
    m_scroll = scroll;
    textView->setHost(this);
    // Both signals lead to the same slot, as either can announce a change of the selection; the
    // slot drops a repeat of the same positions.
    connect(textView, &QTextEdit::selectionChanged, this, &Coordinator::selectionDidChange);
    connect(textView, &QTextEdit::cursorPositionChanged, this, &Coordinator::selectionDidChange);
    // Tied to this document object: edits are seen only as long as the view keeps it.
    connect(textView->document(), &QTextDocument::contentsChange, this, &Coordinator::contentsChanged);
    connect(scroll, &EditorScrollView::boundsChanged, this, &Coordinator::boundsChanged);
}

// MARK: loading and saving

void SummaryEditorView::Coordinator::loadDocument(std::vector<DocBlock> blocks, std::vector<DocFeedback> feedback,
                                                  const QString &key)
{
    DocTextView *tv = m_tv;
    if (!tv)
        return;
    // Has to run before anything is replaced, because it saves the old text together with the old
    // feedback.
    flush();
    m_loading = true;
    m_feedback = std::move(feedback);
    if (mode() == DocEditorMode::summary) {
        // Section labels that summaries no longer carry.
        QStringList retired{u"解释"_s, u"案例"_s, u"数据"_s, u"发言者观点"_s,
                            u"Explanations"_s, u"Examples"_s, u"Data"_s, u"Speaker Views"_s};
        for (const QString &label : {u"解释"_s, u"案例"_s, u"数据"_s, u"发言者观点"_s})
            retired.append(appLocalized(label));
        // Only an h6 block whose whole trimmed text is one of the labels goes; the blocks that
        // follow it stay.
        std::erase_if(blocks, [&](const DocBlock &block) {
            return block.kind == DocBlock::Kind::h6 && retired.contains(block.plainText().trimmed());
        });
    }
    const bool hasOrigin = std::ranges::any_of(blocks, [](const DocBlock &block) { return block.origin.has_value(); });
    if (!hasOrigin && !blocks.empty() && m_parent && m_parent->aiOriginal) {
        // An unedited copy of the AI-written document is linked to it block by block.
        const std::optional<SummaryDocument> original = m_parent->aiOriginal();
        // Equal block counts are the whole test. 12 blocks against 12 link block i to original i,
        // 12 against 11 link nothing. One block that already has an origin rules this out
        // beforehand.
        if (original && original->blocks.size() == blocks.size()) {
            for (size_t i = 0; i < blocks.size(); ++i)
                blocks[i].origin = qint64(i);
        }
    }
    SummaryDocument content;
    content.blocks = blocks;
    tv->loadDocument(content);
    QTextDocument *document = tv->document();
    if (DocStyle::isNotesStorage(document) && tv->textLength() > 0)
        tv->withoutEditTracking([&] { DocStyle::apply(document, 0, tv->textLength(), false); });

    const std::optional<TextRange> saved = savedSelections().contains(key)
        ? std::optional(savedSelections().value(key))
        : std::nullopt;
    // A saved selection that no longer fits is dropped, not shortened. Location 90 with length 20
    // in a text of 100 ends at 110, so the caret starts at 0.
    const bool restored = saved && saved->location + saved->length <= tv->textLength();
    const TextRange selection = restored ? *saved : TextRange{0, 0};
    tv->setTextCursor(editor_coordinator_detail::selectionCursor(document, selection.location,
                                                                selection.location + selection.length));
    if (!blocks.empty()) {
        BlockInfo info;
        info.kind = blocks.front().kind;
        tv->applyTypingAttributes(DocStyle::typingAttributes(info).character);
    }
    // A load is not undoable.
    document->clearUndoRedoStacks();
    m_loading = false;
    m_loadedKey = key;
    hideToolbar();
    // Forgetting the last query makes applySearchHighlights() search the new text even when the
    // same query comes again.
    m_lastQuery.clear();
    m_lastActive.reset();
    if (m_checksSpelling)
        checkSpelling();
    if (EditorScrollView *scroll = m_scroll) {
        // The top inset covers the start of the clip area, so the resting place at the top is
        // minus the inset, not 0.
        scroll->scrollClipTo(-scroll->topInset());
        if (restored && selection.location != 0)
            scroll->ensureCaretVisible();
    }
}

void SummaryEditorView::Coordinator::flush()
{
    m_saveTask.reset();
    if (!m_dirty || !m_tv)
        return;
    // Cleared before the handler is called, so a flush() that the handler sets off does not save a
    // second time.
    m_dirty = false;
    if (!m_parent || !m_parent->onSave)
        return;
    SummaryDocument document;
    document.version = 1;
    document.blocks = m_tv->currentDocument().blocks;
    document.feedback = m_feedback;
    m_parent->onSave(document);
}

void SummaryEditorView::Coordinator::scheduleSave()
{
    // flush() does nothing without this flag. Since it also clears it, edits gathered during the
    // pause go out in one save.
    m_dirty = true;
    m_saveTask = Clock::shared().callAfter(Milliseconds(kSaveDelayMs), this, [this] { flush(); });
}

void SummaryEditorView::Coordinator::replaceContent(const std::vector<DocBlock> &blocks)
{
    // Edits still waiting are the user's and go to the save handler first; the content set here is the
    // program's and is never saved back.
    flush();
    // Paragraph numbers stay as they are: a caret in the third paragraph comes back in the third,
    // whatever it now says.
    reloadKeepingSelection(blocks, [](int paragraph) { return paragraph; });
}

// Unlike replaceContent(), this does not save first, and the caret follows its paragraph to
// wherever the new text has it. `unsaved` means that the merged text still has to be stored.
void SummaryEditorView::Coordinator::takeIncoming(const std::vector<DocBlock> &blocks, bool unsaved)
{
    DocTextView *tv = m_tv;
    if (!tv)
        return;
    // What was typed is in `blocks` already: saved now, the text on screen would go over the other writer's.
    m_saveTask.reset();
    m_dirty = false;
    const std::vector<DocBlock> shown = tv->currentDocument().blocks;
    // The alignment counts blocks, the caret counts paragraphs. Its result is usable only when the
    // two agree in number; otherwise paragraph numbers are kept.
    const bool onePerParagraph = qsizetype(shown.size()) == tv->document()->blockCount();
    // Gives for each shown block its index in the new text, or a negative number when it was not
    // kept.
    const std::vector<qsizetype> moved = three_way_merge::alignBlocks(shown, blocks);
    const auto paragraphOf = [&moved, onePerParagraph, count = int(blocks.size())](int paragraph) {
        if (!onePerParagraph || paragraph < 0 || size_t(paragraph) >= moved.size())
            return paragraph;
        // The nearest paragraph at or before it that the new text kept, and as far on from there.
        for (int at = paragraph; at >= 0; --at) {
            // Say paragraph 3 is gone and paragraph 2 is now number 4: the caret goes to 4 + 1 =
            // 5, or to the last block if there are fewer.
            if (moved[size_t(at)] >= 0)
                return std::min(int(moved[size_t(at)]) + (paragraph - at), std::max(count - 1, 0));
        }
        // Nothing up to this paragraph was kept, so the old number is used, held within the new
        // text.
        return std::min(paragraph, std::max(count - 1, 0));
    };
    reloadKeepingSelection(blocks, paragraphOf);
    if (unsaved)
        scheduleSave();
}

// Swaps the text while keeping selection and scroll place. The selection is noted as paragraph and
// offset before the load, sent through `paragraphOf`, and turned back into positions in the new
// text.
void SummaryEditorView::Coordinator::reloadKeepingSelection(const std::vector<DocBlock> &blocks,
                                                             const std::function<int(int)> &paragraphOf)
{
    namespace detail = editor_coordinator_detail;
    DocTextView *tv = m_tv;
    if (!tv)
        return;
    QTextDocument *document = tv->document();
    const QTextCursor cursor = tv->textCursor();
    detail::ParagraphPosition start = detail::paragraphPosition(document, cursor.selectionStart());
    detail::ParagraphPosition end = detail::paragraphPosition(document, cursor.selectionEnd());
    start.paragraph = paragraphOf(start.paragraph);
    // The mapping may put the end's paragraph before the start's; the end is then held at the
    // start's paragraph.
    end.paragraph = std::max(start.paragraph, paragraphOf(end.paragraph));
    const qreal y = m_scroll ? m_scroll->clipY() : 0;
    m_loading = true;
    SummaryDocument content;
    content.blocks = blocks;
    tv->loadDocument(content);
    if (DocStyle::isNotesStorage(document) && tv->textLength() > 0)
        tv->withoutEditTracking([&] { DocStyle::apply(document, 0, tv->textLength(), false); });
    // The old steps belong to the text that was just replaced.
    document->clearUndoRedoStacks();
    const int from = detail::characterPosition(document, start);
    // Within one paragraph the offsets may have been cut to its new length, so the order is
    // secured once more.
    const int to = std::max(from, detail::characterPosition(document, end));
    tv->setTextCursor(detail::selectionCursor(document, from, to));
    m_loading = false;
    hideToolbar();
    if (m_scroll) {
        // The new height has to be known before the old scroll place is asked for, or it would be
        // measured against the old text.
        m_scroll->layoutDocument();
        m_scroll->scrollClipTo(y);
    }
    tv->viewport()->update();
    if (m_checksSpelling)
        checkSpelling();
    updateBridge();
}

void SummaryEditorView::Coordinator::dismantle()
{
    flush();
    // The key is empty until a document has been loaded, and then there is no place to file the
    // selection under.
    if (m_tv && !m_loadedKey.isEmpty()) {
        const QTextCursor cursor = m_tv->textCursor();
        savedSelections().insert(m_loadedKey, {cursor.selectionStart(), cursor.selectionEnd() - cursor.selectionStart()});
    }
    // In a summary, a standing selection is offered to the chat as a quote, which has to go with
    // the editor. Notes set no quote.
    if (mode() != DocEditorMode::notes && m_tv && m_tv->textCursor().hasSelection())
        ChatQuoteState::shared().clearQuote(m_parent ? m_parent->projectID : QUuid());
}

void SummaryEditorView::Coordinator::applyEditable(bool editable)
{
    DocTextView *tv = m_tv;
    // Also true when the view is already in the wanted state, so repeated calls cost nothing and
    // do not take the focus away.
    if (!tv || tv->isReadOnly() == !editable)
        return;
    if (editable) {
        tv->setReadOnly(false);
        return;
    }
    // Waiting edits are saved before the view is locked, and the toolbar goes because its actions
    // ignore a read-only view.
    flush();
    hideToolbar();
    if (tv->hasFocus())
        tv->clearFocus();
    tv->setReadOnly(true);
}

void SummaryEditorView::Coordinator::focusAtEnd()
{
    DocTextView *tv = m_tv;
    if (!tv || tv->isReadOnly())
        return;
    tv->setFocus(Qt::OtherFocusReason);
    QTextCursor cursor = tv->textCursor();
    cursor.movePosition(QTextCursor::End);
    tv->setTextCursor(cursor);
    if (EditorScrollView *scroll = m_scroll)
        scroll->ensureCaretVisible();
}

// MARK: search, scrolling, zoom

void SummaryEditorView::Coordinator::applySearchHighlights(const QString &query, std::optional<qint64> active,
                                                            int token)
{
    DocTextView *tv = m_tv;
    if (!tv)
        return;
    const QString trimmed = trimmedSearchQuery(query);
    // `token` lets the caller ask again for the same match: a new number gets past this check and
    // scrolls there once more.
    if (trimmed == m_lastQuery && active == m_lastActive && token == m_lastToken)
        return;
    m_searchSelections.clear();
    const auto store = [&] {
        m_lastQuery = trimmed;
        m_lastActive = active;
        m_lastToken = token;
    };
    if (trimmed.isEmpty()) {
        applyExtraSelections();
        store();
        return;
    }
    const PageSearchQuery search(trimmed);
    QTextDocument *document = tv->document();
    std::optional<QTextBlock> activeBlock;
    qint64 index = 0;
    // `active` counts paragraphs from 0, empty ones included, and not matches. All matches in that
    // paragraph get the strong colour.
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next(), ++index) {
        const bool isActive = active && *active == index;
        for (const auto &[from, to] : search.ranges(block.text())) {
            QTextEdit::ExtraSelection selection;
            selection.cursor = editor_coordinator_detail::selectionCursor(document, block.position() + from,
                                                                          block.position() + to);
            selection.format.setBackground(editor_coordinator_detail::searchHighlight(isActive));
            m_searchSelections.append(selection);
            if (isActive)
                activeBlock = block;
        }
    }
    applyExtraSelections();
    // Scrolls only for a new token or a new active paragraph; a changed query alone recolours
    // without moving the view. The old values are compared here, which is why store() comes after.
    if (activeBlock && !(token == m_lastToken && active == m_lastActive) && m_scroll) {
        EditorScrollView *scroll = m_scroll;
        const QRectF rect = document->documentLayout()->blockBoundingRect(*activeBlock);
        const QPoint top = tv->mapTo(scroll->documentView(), QPoint(0, int(rect.top() + tv->documentOrigin().y())));
        const qreal midY = top.y() + rect.height() / 2;
        const qreal inset = scroll->topInset();
        // Centres the paragraph in the area below the inset. With its middle at 1000, a clip
        // height of 700 and an inset of 100 the target is 1000 - 300 - 100 = 600: the free area
        // then runs from 700 to 1300.
        animateScroll(std::max(midY - (scroll->clipHeight() - inset) / 2 - inset, -inset));
    }
    store();
}

void SummaryEditorView::Coordinator::animateScroll(qreal y)
{
    if (EditorScrollView *scroll = m_scroll)
        scroll->animateClipTo(std::max(y, -scroll->topInset()), kScrollAnimationMs);
}

// Goes to the first paragraph that carries `origin`; when there is none, the view stays put.
void SummaryEditorView::Coordinator::scrollToOrigin(qint64 origin, bool animated)
{
    DocTextView *tv = m_tv;
    EditorScrollView *scroll = m_scroll;
    if (!tv || !scroll || !scroll->documentView())
        return;
    QTextDocument *document = tv->document();
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
        const std::optional<BlockInfo> info = DocStyle::blockInfo(block);
        if (!info || info->origin != origin)
            continue;
        // The positions read below are only right once the layout is up to date.
        scroll->layoutDocument();
        const QRectF rect = document->documentLayout()->blockBoundingRect(block);
        const qreal minY = tv->mapTo(scroll->documentView(), QPoint(0, int(rect.top() + tv->documentOrigin().y()))).y();
        const qreal top = scroll->topInset();
        // Aims 6 px above the paragraph, but not past the end. With the paragraph at 1000 and a
        // top inset of 50 the target is 944; a document height of 1200, a clip height of 600 and a
        // bottom inset of 20 limit it to 620. A short document rests at the top.
        const qreal target = std::min(std::max(minY - top - 6, -top),
                                      std::max(scroll->documentHeight() - scroll->clipHeight() + scroll->bottomInset(), -top));
        if (animated)
            scroll->animateClipTo(target, kScrollAnimationMs);
        else
            scroll->scrollClipTo(target);
        return;
    }
}

void SummaryEditorView::Coordinator::installZoom()
{
    EditorScrollView *scroll = m_scroll;
    // The stored connections double as the mark that zoom is installed, so a second call does
    // nothing.
    if (!m_zoomTokens.empty() || !scroll || !m_tv)
        return;
    scroll->setAllowsMagnification(true, DocZoom::kMinimum, DocZoom::kMaximum);
    m_tv->zoomable = true;
    scroll->setMagnification(DocZoom::current());
    // Called by hand because the signal is not connected until further down.
    applyMagnification();
    // Runs once control is back in the event loop, not in the middle of the setup.
    QMetaObject::invokeMethod(this, [this] { fitTextWidth(false); }, Qt::QueuedConnection);
    m_zoomTokens.push_back(connect(scroll, &EditorScrollView::magnificationChanged, this, &Coordinator::applyMagnification));
    m_zoomTokens.push_back(connect(scroll, &EditorScrollView::liveMagnifyStarted, this, [this] { m_magnifying = true; }));
    // The factor is stored when the gesture ends, not at every step of it. `this` goes along as
    // the sender, so zoomChanged() skips this editor.
    m_zoomTokens.push_back(connect(scroll, &EditorScrollView::liveMagnifyEnded, this, [this] {
        m_magnifying = false;
        fitTextWidth(true);
        if (m_scroll)
            DocZoom::set(m_scroll->magnification(), this);
    }));
    m_zoomTokens.push_back(connect(&DocZoom::shared(), &DocZoom::changed, this, &Coordinator::zoomChanged));
}

void SummaryEditorView::Coordinator::applyMagnification()
{
    DocTextView *tv = m_tv;
    if (!tv || !m_scroll)
        return;
    QTextDocument *document = tv->document();
    const qreal zoom = m_scroll->magnification();
    // Restyling covers the whole text, so it is skipped when the document already has this factor.
    if (std::abs(DocStyle::zoom(document) - zoom) < 1e-6)
        return;
    // Has to precede DocStyle::apply(), and an empty document takes the factor too, ready for the
    // first text.
    DocStyle::setZoom(document, zoom);
    if (tv->textLength() == 0)
        return;
    const QTextCursor selection = tv->textCursor();
    tv->withoutEditTracking([&] {
        // The zoom is no edit: it rides on the last step, or on none when there is nothing to undo.
        const bool undoable = document->isUndoRedoEnabled();
        const bool join = undoable && document->availableUndoSteps() > 0;
        if (undoable && !join)
            document->setUndoRedoEnabled(false);
        QTextCursor cursor(document);
        if (join)
            cursor.joinPreviousEditBlock();
        else
            cursor.beginEditBlock();
        DocStyle::apply(document, 0, tv->textLength(), false);
        cursor.endEditBlock();
        if (undoable && !join)
            document->setUndoRedoEnabled(true);
    });
    tv->setTextCursor(selection);
}

void SummaryEditorView::Coordinator::zoomChanged(QObject *sender)
{
    // The editor that stored its own magnification already shows it.
    if (sender == this || !m_scroll)
        return;
    const double zoom = DocZoom::current();
    if (std::abs(zoom - m_scroll->magnification()) <= 0.001)
        return;
    // The editor with the focus glides to the new factor, the others jump.
    if (!m_tv || m_tv->hasFocus())
        m_scroll->animateMagnification(zoom, 180);
    else
        m_scroll->setMagnification(zoom);
    fitTextWidth(true);
}

void SummaryEditorView::Coordinator::fitTextWidth(bool keepCaretVisible)
{
    EditorScrollView *scroll = m_scroll;
    DocTextView *tv = m_tv;
    // During a gesture the width is left alone; the end of the gesture calls this again.
    if (m_magnifying || !scroll || !tv)
        return;
    const qreal width = scroll->clipWidth();
    // boundsChanged() leads here too, so a width that fits to within half a pixel must not set off
    // another layout.
    if (width > 10 && std::abs(width - tv->width()) > 0.5)
        scroll->layoutDocument();
    if (keepCaretVisible && tv->hasFocus())
        scroll->ensureCaretVisible();
}

// Widens a range to whole paragraphs inside the text. In a text of 20 whose second paragraph
// starts at 10, {12, 0} becomes {10, 10}.
ChainedNotes::TextRange SummaryEditorView::Coordinator::clampedParagraphRange(qsizetype location,
                                                                             qsizetype length) const
{
    if (!m_tv || m_tv->textLength() == 0)
        return {0, 0};
    const qsizetype total = m_tv->textLength();
    const qsizetype start = std::clamp<qsizetype>(location, 0, total - 1);
    const qsizetype count = std::clamp<qsizetype>(length, 0, total - start);
    const QTextDocument *document = m_tv->document();
    const QTextBlock first = document->findBlock(int(start));
    // Looks at the last character inside the range, not at the place after it: {3, 7} ends at 10,
    // but must not take in the paragraph that starts there.
    const QTextBlock last = document->findBlock(int(start + std::max<qsizetype>(count - 1, 0)));
    // The last paragraph's length counts a closing separator that is not part of the text length.
    const qsizetype end = std::min<qsizetype>(last.position() + last.length(), total);
    return {first.position(), end - first.position()};
}

std::optional<qint64> SummaryEditorView::Coordinator::blockOrigin(qsizetype index) const
{
    if (!m_tv || index < 0 || index >= m_tv->textLength())
        return std::nullopt;
    return m_tv->blockOrigin(index);
}

// MARK: editing

void SummaryEditorView::Coordinator::contentsChanged(int position, int removed, int added)
{
    DocTextView *tv = m_tv;
    // Format changes report as many characters removed as added: only changes of the text count, and only edits
    // (an undo or redo goes back to text that was styled when it stood there).
    if (m_loading || !tv || !tv->tracksEdits() || removed == added || tv->textLength() == 0)
        return;
    const qsizetype total = tv->textLength();
    QTextDocument *document = tv->document();
    if (added > removed && added > 1 && position + added < total && position > 0
        && document->findBlock(position).position() == position) {
        // Several paragraphs pasted at the start of one: those it makes are the text before it continued, and
        // only the last piece joins the paragraph it landed in. (Without a line break, the text simply joins
        // that paragraph, format and all.)
        const QTextBlock last = document->findBlock(position + added);
        // True only when the insertion brought a paragraph break. Pasting A, a break and B at 10
        // adds 3; position 13 lies in the paragraph starting at 12, so {10, 2} is noted as the
        // insertion.
        if (last.position() > position) {
            m_startInsertion = TextRange{position, last.position() - position};
            // Noted now, because the restyle gives the pasted paragraphs the format of the one
            // before them.
            m_landedSignature = document->findBlock(position).blockFormat().property(blockProperty);
        }
    }
    const TextRange around = clampedParagraphRange(position, added);
    // Several changes can arrive before the restyle; they are joined into one range that spans
    // them all. {10, 5} and {30, 10} give {10, 30}.
    if (!m_pendingRestyle) {
        m_pendingRestyle = around;
    } else {
        const qsizetype start = std::min(m_pendingRestyle->location, around.location);
        const qsizetype end = std::max(m_pendingRestyle->location + m_pendingRestyle->length,
                                       around.location + around.length);
        m_pendingRestyle = TextRange{start, end - start};
    }
}

void SummaryEditorView::Coordinator::flushPendingRestyle()
{
    DocTextView *tv = m_tv;
    if (!m_pendingRestyle || !tv)
        return;
    // An input method still composing: the restyle waits for the next change.
    const QTextLayout *composing = tv->textCursor().block().layout();
    // Returns before the pending range is cleared, so nothing noted so far is lost.
    if (composing && !composing->preeditAreaText().isEmpty())
        return;
    TextRange range = *m_pendingRestyle;
    m_pendingRestyle.reset();
    // Taken out here, so that an insertion is used at most once, even if the method returns early
    // below.
    const std::optional<TextRange> insertion = std::exchange(m_startInsertion, std::nullopt);
    const qsizetype total = tv->textLength();
    if (total == 0)
        return;
    // The text may have become shorter since the range was noted.
    range.location = std::min(range.location, total - 1);
    range.length = std::min(range.length, total - range.location);
    // The caret and the typing format are kept aside, as the restyle may disturb both.
    const QTextCursor selection = tv->textCursor();
    const QTextCharFormat typing = tv->currentCharFormat();
    QTextDocument *document = tv->document();
    tv->withoutEditTracking([&] {
        // One undo takes back the edit together with the restyle it caused.
        QTextCursor cursor(document);
        cursor.joinPreviousEditBlock();
        if (insertion && insertion->location > 0 && insertion->location + insertion->length <= total) {
            const QTextBlock before = document->findBlock(int(insertion->location - 1));
            const QVariant signature = before.blockFormat().property(blockProperty);
            for (QTextBlock block = document->findBlock(int(insertion->location));
                 block.isValid() && block.position() < insertion->location + insertion->length; block = block.next()) {
                QTextBlockFormat format = block.blockFormat();
                // A paragraph without a signature passes that on as well: the pasted ones lose
                // theirs and do not keep a foreign one.
                if (signature.isValid())
                    format.setProperty(blockProperty, signature);
                else
                    format.clearProperty(blockProperty);
                cursor.setPosition(block.position());
                cursor.setBlockFormat(format);
            }
            // The paragraph the text landed in keeps its own format.
            const QTextBlock landed = document->findBlock(int(insertion->location + insertion->length));
            if (landed.isValid() && m_landedSignature.isValid()) {
                QTextBlockFormat format = landed.blockFormat();
                format.setProperty(blockProperty, m_landedSignature);
                cursor.setPosition(landed.position());
                cursor.setBlockFormat(format);
            }
            // The styled range has to cover the insertion too. {12, 8} and an insertion {10, 2}
            // give {10, 10}.
            const qsizetype end = std::max(range.location + range.length, insertion->location + insertion->length);
            range.location = std::min(range.location, insertion->location);
            range.length = end - range.location;
        }
        DocStyle::apply(document, range.location, range.length, false);
        cursor.endEditBlock();
    });
    tv->setTextCursor(selection);
    // Comes after the cursor, because setting the cursor makes the view take its typing format
    // from the text there.
    tv->applyTypingAttributes(typing);
}

void SummaryEditorView::Coordinator::textDidChange(DocTextView &view)
{
    Q_UNUSED(view);
    if (m_loading)
        return;
    // Comes first, so that the format state, the spelling and the bridge below work on restyled
    // text.
    flushPendingRestyle();
    if (m_parent && m_parent->onType)
        m_parent->onType();
    scheduleSave();
    refreshFormatState();
    if (m_checksSpelling)
        checkSpelling();
    updateBridge();
}

// MARK: selection

void SummaryEditorView::Coordinator::selectionDidChange()
{
    DocTextView *tv = m_tv;
    if (!tv)
        return;
    const QTextCursor cursor = tv->textCursor();
    const std::pair<qsizetype, qsizetype> now{cursor.anchor(), cursor.position()};
    // Drops the second of two signals for the same move, and a signal that changed nothing.
    if (m_lastSelection == now)
        return;
    m_lastSelection = now;
    if (tv->locksChapterTitles && !m_adjustingSelection && !cursor.hasSelection()) {
        const QTextBlock block = cursor.block();
        if (editor_coordinator_detail::isChapterTitle(block)) {
            // The caret never rests inside a locked chapter title: it goes on to the next paragraph.
            m_adjustingSelection = true;
            QTextCursor moved = cursor;
            // Position plus length is the start of the next paragraph. For the last paragraph that
            // would lie past the text, hence the limit.
            moved.setPosition(int(std::min<qsizetype>(block.position() + block.length(), tv->textLength())));
            tv->setTextCursor(moved);
            m_adjustingSelection = false;
            // The nested call has already dealt with the new caret place.
            return;
        }
    }
    if (tv->locksChapterTitles)
        tv->normalizeChapterTyping();
    updateBridge();
    // While the button is down the selection is still growing. The toolbar and the quote wait
    // until the view calls selectionChanged().
    if (tv->isMouseDown())
        return;
    selectionSettled();
}

void SummaryEditorView::Coordinator::selectionChanged(DocTextView &view)
{
    Q_UNUSED(view);
    selectionSettled();
}

void SummaryEditorView::Coordinator::selectionSettled()
{
    DocTextView *tv = m_tv;
    if (!tv)
        return;
    const QTextCursor cursor = tv->textCursor();
    const bool notes = mode() == DocEditorMode::notes;
    // A bare caret takes back what a selection brought: the toolbar and, in a summary, the chat
    // quote.
    if (!cursor.hasSelection()) {
        hideToolbar();
        if (!notes)
            ChatQuoteState::shared().clearQuote(m_parent ? m_parent->projectID : QUuid());
        return;
    }
    // An armed format painter uses up this selection: the format is applied and the panel
    // disarmed, with neither toolbar nor quote.
    if (tv->painted) {
        tv->applyPaintedFormat();
        ChatPanelState::shared().setPainterArmed(false);
        refreshFormatState();
        return;
    }
    refreshFormatState();
    showToolbar();
    if (notes || !m_parent)
        return;
    const auto portable = DocStyle::portableText(tv->document(), cursor.selectionStart(),
                                                 cursor.selectionEnd() - cursor.selectionStart());
    ChatQuoteState::Quote quote;
    quote.projectID = m_parent->projectID;
    // Without portable text the quote is still set, but empty.
    quote.text = portable ? portable->toPlainText().trimmed() : QString();
    ChatQuoteState::shared().setQuote(std::move(quote));
}

void SummaryEditorView::Coordinator::refreshFormatState()
{
    DocTextView *tv = m_tv;
    if (!tv)
        return;
    const SelectionFormat format = SelectionFormat::of(*tv);
    format.applyTo(m_toolbarModel);
    m_currentInfo = format.info;
}

// MARK: scrolling reports

void SummaryEditorView::Coordinator::boundsChanged()
{
    EditorScrollView *scroll = m_scroll;
    if (!scroll)
        return;
    if (!m_zoomTokens.empty())
        fitTextWidth(false);
    // The inset is added back, so the top of the document is reported as 0.
    if (m_parent && m_parent->scrollSink)
        m_parent->scrollSink(scroll->clipY() + scroll->topInset());
    DocTextView *tv = m_tv;
    if (!m_parent || !m_parent->onVisibleChapter || !tv || tv->textLength() == 0 || !scroll->documentView())
        return;
    // The probe line lies a quarter down the visible area below the inset.
    const qreal top = scroll->topInset();
    // With clipY at 200, an inset of 100 and a clip height of 900 the line lies at 200 + 100 + 200
    // = 500.
    const qreal y = scroll->clipY() + top + (scroll->clipHeight() - top) * 0.25;
    const qreal inText = y - tv->mapTo(scroll->documentView(), QPoint(0, 0)).y() - tv->documentOrigin().y();
    QTextDocument *document = tv->document();
    // The fuzzy hit gives the nearest character, so the line may fall between paragraphs or below
    // the text. Above the text it is moved to 0.
    const int index = document->documentLayout()->hitTest(QPointF(10, std::max<qreal>(0, inText)), Qt::FuzzyHit);
    const QTextBlock last = document->findBlock(std::clamp(index, 0, int(tv->textLength()) - 1));
    qint64 chapter = 0;
    // Walks down to the paragraph that was hit, so the last heading on the way wins. With none
    // before it the chapter stays 0.
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
        const std::optional<BlockInfo> info = DocStyle::blockInfo(block);
        // Heading origins count down from kHeadingOrigin: that value itself gives chapter 0, the
        // one below it gives 1.
        if (info && ChainedNotes::isHeadingMarker(info->origin))
            chapter = -*info->origin + ChainedNotes::kHeadingOrigin;
        if (block == last)
            break;
    }
    // Scrolling calls this all the time; the handler hears of a chapter only when it changes.
    if (m_lastChapter == chapter)
        return;
    m_lastChapter = chapter;
    m_parent->onVisibleChapter(chapter);
}

// MARK: links

std::optional<qint64> SummaryEditorView::Coordinator::segmentNumber(const QUrl &url)
{
    if (url.scheme().compare(u"pelko-seg"_s, Qt::CaseInsensitive) != 0)
        return std::nullopt;
    const QString whole = url.toString();
    const QString rest = whole.mid(whole.indexOf(u':') + 1);
    static const QRegularExpression number(u"^[+-]?[0-9]+$"_s);
    if (!number.match(rest).hasMatch())
        return std::nullopt;
    bool ok = false;
    const qint64 value = rest.toLongLong(&ok);
    // A number too large for 64 bits counts as no segment.
    return ok ? std::optional(value) : std::nullopt;
}

void SummaryEditorView::Coordinator::clickedOnLink(DocTextView &view, const QUrl &url, qsizetype index)
{
    Q_UNUSED(view);
    Q_UNUSED(index);
    if (!url.isValid())
        return;
    if (const std::optional<qint64> segment = segmentNumber(url)) {
        if (m_parent && m_parent->onJump)
            m_parent->onJump(*segment);
        // A segment link ends here even without a jump handler; it is not offered for opening as
        // an outside link.
        return;
    }
    confirmOpenLink(url);
}

// MARK: spelling

void SummaryEditorView::Coordinator::setChecksSpelling(bool on)
{
    if (m_checksSpelling == on)
        return;
    m_checksSpelling = on;
    if (on) {
        checkSpelling();
    } else {
        m_spellSelections.clear();
        applyExtraSelections();
    }
}

void SummaryEditorView::Coordinator::checkSpelling()
{
    using editor_coordinator_detail::SpellingData;
    DocTextView *tv = m_tv;
    if (!tv)
        return;
    const SpellChecker &checker = SpellChecker::shared();
    QTextDocument *document = tv->document();
    m_spellSelections.clear();
    QTextCharFormat flag;
    flag.setUnderlineStyle(QTextCharFormat::SpellCheckUnderline);
    flag.setUnderlineColor(Qt::red);
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
        // The cast relies on these blocks carrying no other kind of user data.
        auto *data = static_cast<SpellingData *>(block.userData());
        const QString text = block.text();
        // Only new or changed paragraphs go through the checker. The marks themselves are rebuilt
        // for the whole text on each call.
        if (!data || data->text != text) {
            if (!data) {
                data = new SpellingData;
                // The block takes ownership and deletes the data along with itself.
                block.setUserData(data);
            }
            data->text = text;
            data->flags = checker.misspellings(text);
        }
        for (const SpellChecker::Misspelling &word : std::as_const(data->flags)) {
            QTextEdit::ExtraSelection selection;
            selection.cursor = editor_coordinator_detail::selectionCursor(
                document, block.position() + word.location, block.position() + word.location + word.length);
            selection.format = flag;
            m_spellSelections.append(selection);
        }
    }
    applyExtraSelections();
}

std::optional<DocTextViewHost::Misspelling> SummaryEditorView::Coordinator::misspellingAt(qsizetype index) const
{
    for (const QTextEdit::ExtraSelection &selection : m_spellSelections) {
        const QTextCursor &cursor = selection.cursor;
        // The end is exclusive: for a word at 10 with 5 characters, 10 to 14 match and 15 does
        // not.
        if (index < cursor.selectionStart() || index >= cursor.selectionEnd())
            continue;
        return Misspelling{{cursor.selectionStart(), cursor.selectionEnd() - cursor.selectionStart()},
                           SpellChecker::shared().suggestions(cursor.selectedText())};
    }
    return std::nullopt;
}

void SummaryEditorView::Coordinator::applyExtraSelections()
{
    // The view's list is replaced as a whole, so both kinds are handed over together; setting one
    // alone would wipe out the other.
    if (m_tv)
        m_tv->setExtraSelections(m_searchSelections + m_spellSelections);
}

// MARK: the parts other editor pieces plug in

void SummaryEditorView::Coordinator::askAI()
{
    if (hooks.askAI)
        hooks.askAI();
}

void SummaryEditorView::Coordinator::perform(const FormatAction &action)
{
    // The hooks stay empty until EditorActions::install() fills them; until then these calls do
    // nothing.
    if (hooks.perform)
        hooks.perform(action);
}

void SummaryEditorView::Coordinator::restoreAIOriginal(ChainedNotes::TextRange range)
{
    if (hooks.restoreAIOriginal)
        hooks.restoreAIOriginal(range);
}

void SummaryEditorView::Coordinator::positionToolbar(bool recomputeSide)
{
    if (hooks.positionToolbar)
        hooks.positionToolbar(recomputeSide);
}

void SummaryEditorView::Coordinator::showToolbar()
{
    if (hooks.showToolbar)
        hooks.showToolbar();
}

void SummaryEditorView::Coordinator::hideToolbar()
{
    if (hooks.hideToolbar)
        hooks.hideToolbar();
}

void SummaryEditorView::Coordinator::updateBridge()
{
    if (hooks.updateBridge && m_parent && m_parent->bridge)
        hooks.updateBridge();
}

} // namespace pelko

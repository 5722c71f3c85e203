#include "ui/editor/doc_text_view.h"

#include "core/clock.h"
#include "model/document/doc_markup.h"
#include "ui/editor/block_handle_view.h"
#include "ui/editor/doc_block_drag.h"
#include "ui/editor/doc_caret.h"
#include "ui/editor/doc_flow_layout.h"
#include "ui/editor/doc_text_document.h"
#include "ui/editor/doc_text_view_host.h"
#include "ui/editor/editor_key.h"
#include "ui/kit/appearance.h"
#include "ui/kit/arrow_overlay.h"
#include "ui/kit/theme_colors.h"
#include "ui/kit/theme_store.h"

#include <QAbstractTextDocumentLayout>
#include <QFontMetricsF>
#include <QKeyEvent>
#include <QMimeData>
#include <QPainter>
#include <QResizeEvent>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextLayout>
#include <algorithm>
#include <cmath>
#include <optional>
#include <utility>

using namespace Qt::StringLiterals;

namespace pelko {
namespace doc_text_view_detail {

// The body format every demoted or unreadable paragraph gets: text|0|0|-|-|0.
const BlockInfo kBody{};


bool isChapterTitle(const std::optional<BlockInfo> &info)
{
    return info && ChainedNotes::isHeadingMarker(info->origin);
}

// Restyles as part of the edit that is already on the undo stack, so one undo takes back the edit with its
// looks; a restyle without an edit before it opens a step of its own.
void restyleJoined(QTextDocument *document, qsizetype location, qsizetype length, bool clip)
{
    QTextCursor cursor(document);
    cursor.joinPreviousEditBlock();
    DocStyle::apply(document, location, length, clip);
    cursor.endEditBlock();
}

} // namespace doc_text_view_detail

DocTextView::DocTextView(QWidget *parent)
    : QTextEdit(parent)
    , m_layout(nullptr)
{
    // A keystroke lays out its own paragraph, not every paragraph below it.
    DocFlowLayout::install(document());
    m_layout = DocLayoutManager(document());
    appliedSizeDelta = DocStyle::darkSizeDrop();
    configure();
}

DocTextView::~DocTextView() = default;

DocTextView *DocTextView::makeEditor(QWidget *parent)
{
    // The view builds its text storage and layout and configures itself; the text column follows its width.
    auto *view = new DocTextView(parent);
    view->resize(600, 400);
    return view;
}

std::optional<DocBlockKind> DocTextView::paragraphKind(qsizetype index, const QTextDocument *storage)
{
    if (!storage || index < 0 || index >= storage->characterCount() - 1)
        return std::nullopt;
    const std::optional<BlockInfo> info = DocStyle::blockInfo(storage->findBlock(int(index)));
    return info ? std::optional(info->kind) : std::nullopt;
}

void DocTextView::configure()
{
    setLayoutDirection(Qt::LeftToRight);
    setAcceptRichText(true);
    setUndoRedoEnabled(true);
    setReadOnly(false);
    setFrameShape(QFrame::NoFrame);
    setLineWrapMode(QTextEdit::WidgetWidth);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    viewport()->setAutoFillBackground(false);
    setAutoFillBackground(false);
    viewport()->setMouseTracking(true);
    viewport()->setCursor(Qt::IBeamCursor);
    setCursor(Qt::ArrowCursor); // the side margins
    document()->setDocumentMargin(0);
    QTextOption option = document()->defaultTextOption();
    option.setTextDirection(Qt::LeftToRight);
    document()->setDefaultTextOption(option);
    setAcceptDrops(true);

    // The handle lives in the side margin, outside the text's viewport.
    m_handle = new BlockHandleView(this, this);
    setMouseTracking(true);
    m_caret = new DocCaret(viewport());

    connect(document(), &QTextDocument::contentsChange, this, &DocTextView::noteContentsChange);
    connect(this, &QTextEdit::cursorPositionChanged, this, [this] {
        if (customCaret)
            scheduleCaretUpdate();
    });
    connect(this, &QTextEdit::selectionChanged, this, [this] {
        if (customCaret)
            scheduleCaretUpdate();
    });
    connect(&ThemeStore::shared(), &ThemeStore::currentChanged, this, [this] { applyTheme(); });
    connect(&Appearance::shared(), &Appearance::colorSchemeChanged, this, [this] {
        QMetaObject::invokeMethod(this, [this] { reapplyAppearanceSizeDrop(); }, Qt::QueuedConnection);
    });
    applyTheme();
    updateInset();
}

void DocTextView::loadDocument(const SummaryDocument &content)
{
    m_restyling = true;
    const bool undo = document()->isUndoRedoEnabled();
    document()->setUndoRedoEnabled(false);
    DocTextDocument::load(document(), content);
    DocStyle::apply(document(), 0, textLength(), false);
    if (document()->isEmpty()) {
        // An empty text has nothing to restyle; its one block still shows the format it will be typed in.
        const BlockInfo info = DocStyle::blockInfo(document()->firstBlock()).value_or(BlockInfo());
        emptyTypingInfo = info;
        applyTypingAttributes(DocStyle::typingAttributes(info).character);
    }
    document()->setUndoRedoEnabled(undo);
    m_restyling = false;
    m_edited.reset();
    appliedSizeDelta = DocStyle::darkSizeDrop();
    viewport()->update();
}

SummaryDocument DocTextView::currentDocument() const
{
    return DocTextDocument::document(document());
}

qsizetype DocTextView::textLength() const
{
    return document()->characterCount() - 1;
}

QString DocTextView::plainString() const
{
    QString text = document()->toRawText().left(textLength());
    text.replace(QChar::ParagraphSeparator, u'\n');
    return text;
}

ChainedNotes::OriginLookup DocTextView::originLookup() const
{
    const QTextDocument *doc = document();
    const qsizetype length = textLength();
    return [doc, length](qsizetype index) -> std::optional<qint64> {
        if (index < 0 || index >= length)
            return std::nullopt;
        const std::optional<BlockInfo> info = DocStyle::blockInfo(doc->findBlock(int(index)));
        return info ? info->origin : std::nullopt;
    };
}

bool DocTextView::shouldChangeText(TextRange range, const std::optional<QString> &replacement)
{
    if (isReadOnly())
        return false;
    if (!locksChapterTitles)
        return true;
    if (replacement && !replacement->isEmpty())
        normalizeChapterTyping();
    if (!replacement && range.length == 0)
        return true;
    const QString text = plainString();
    const ChainedNotes::OriginLookup raw = originLookup();
    // Stray titles (pasted copies, titles out of order) are ordinary text: they are not protected.
    const std::vector<TextRange> stray = ChainedNotes::strayHeadingRanges(text, raw);
    const ChainedNotes::OriginLookup inSequence = [&](qsizetype index) { return ChainedNotes::origin(index, stray, raw); };
    return !ChainedNotes::editTouchesHeading(range, text, inSequence);
}

void DocTextView::didChangeText()
{
    demoteStrayChapterTitles();
    finishPendingEdit();
    if (customCaret)
        scheduleCaretUpdate();
}

void DocTextView::withoutEditTracking(const std::function<void()> &change)
{
    const bool restyling = m_restyling;
    m_restyling = true;
    change();
    m_restyling = restyling;
}

bool DocTextView::performEdit(TextRange range, const std::optional<QString> &replacement,
                              const std::function<void()> &change)
{
    if (!shouldChangeText(range, replacement))
        return false;
    m_inEdit = true;
    change();
    m_inEdit = false;
    didChangeText();
    return true;
}

void DocTextView::noteContentsChange(int position, int removed, int added)
{
    Q_UNUSED(removed);
    if (m_restyling)
        return;
    const TextRange changed{position, added};
    if (!m_edited) {
        m_edited = changed;
    } else {
        const qsizetype start = std::min(m_edited->location, changed.location);
        const qsizetype end = std::max(m_edited->location + m_edited->length, changed.location + changed.length);
        m_edited = TextRange{start, end - start};
    }
}

void DocTextView::finishPendingEdit()
{
    if (!m_edited)
        return;
    const TextRange edited = *m_edited;
    m_edited.reset();
    m_restyling = true;
    doc_text_view_detail::restyleJoined(document(), edited.location, edited.length, true);
    m_restyling = false;
    viewport()->update(); // list numbers, bars and code blocks depend on the neighbours
    if (m_host)
        m_host->textDidChange(*this);
}

void DocTextView::demoteStrayChapterTitles()
{
    if (!locksChapterTitles || !textCursor().block().layout()->preeditAreaText().isEmpty())
        return;
    const std::vector<TextRange> stray = ChainedNotes::strayHeadingRanges(plainString(), originLookup());
    if (stray.empty())
        return;
    const bool restyling = m_restyling;
    m_restyling = true;
    QTextCursor cursor(document());
    cursor.joinPreviousEditBlock();
    for (const TextRange &range : stray) {
        if (range.length == 0)
            continue;
        const QTextBlock block = document()->findBlock(int(range.location));
        QTextBlockFormat format = block.blockFormat();
        format.setProperty(blockProperty, doc_text_view_detail::kBody.signature());
        cursor.setPosition(block.position());
        cursor.setBlockFormat(format);
        DocStyle::apply(document(), range.location, range.length, false);
    }
    cursor.endEditBlock();
    m_restyling = restyling;
    normalizeChapterTyping();
    viewport()->update();
}

QTextCharFormat DocTextView::typingRunAttributes() const
{
    const QTextCharFormat typing = currentCharFormat();
    QTextCharFormat result;
    for (int property : {int(boldProperty), int(italicProperty), int(strikeProperty), int(sizeProperty)}) {
        if (typing.hasProperty(property))
            result.setProperty(property, typing.property(property));
    }
    return result;
}

void DocTextView::normalizeChapterTyping()
{
    if (!locksChapterTitles)
        return;
    const std::optional<BlockInfo> typing = BlockInfo::parse(currentCharFormat().property(blockProperty));
    if (!doc_text_view_detail::isChapterTitle(typing))
        return;
    const qsizetype start = textCursor().selectionStart();
    const QString text = plainString();
    const ChainedNotes::OriginLookup raw = originLookup();
    const std::vector<TextRange> stray = ChainedNotes::strayHeadingRanges(text, raw);
    const ChainedNotes::OriginLookup inSequence = [&](qsizetype index) { return ChainedNotes::origin(index, stray, raw); };
    if (ChainedNotes::headingParagraph(start, text, inSequence))
        return;
    BlockInfo format = doc_text_view_detail::kBody;
    if (start < textLength()) {
        const std::optional<BlockInfo> here = DocStyle::blockInfo(document()->findBlock(int(start)));
        if (here && !doc_text_view_detail::isChapterTitle(here))
            format = *here;
    }
    QTextCharFormat attributes = DocStyle::typingAttributes(format).character;
    attributes.merge(typingRunAttributes());
    applyTypingAttributes(attributes);
}

void DocTextView::applyTypingAttributes(QTextCharFormat attributes)
{
    const bool wasEmpty = document()->isEmpty();
    std::optional<BlockInfo> info = BlockInfo::parse(attributes.property(blockProperty));
    if (wasEmpty) {
        if (!info && emptyTypingInfo) {
            attributes = DocStyle::typingAttributes(*emptyTypingInfo).character;
            attributes.merge(typingRunAttributes());
            info = emptyTypingInfo;
        } else if (info) {
            emptyTypingInfo = info;
        }
    }
    const bool notes = DocStyle::isNotesStorage(document());
    std::optional<QTextBlockFormat> paragraph;
    if (info)
        paragraph = DocStyle::paragraphStyle(info->kind, info->level, info->origin, info->spacing, DocStyle::baseSize(*info));
    if (attributes.hasProperty(typingRawProperty)) {
        attributes.clearProperty(typingRawProperty);
        const qreal drop = DocStyle::darkSizeDrop() + (notes ? 1 : 0);
        if (attributes.hasProperty(QTextFormat::FontPixelSize) || attributes.hasProperty(QTextFormat::FontPointSize)) {
            QFont font = attributes.font();
            const QVariant sizeValue = attributes.property(sizeProperty);
            const qreal nominal = sizeValue.canConvert<double>() && sizeValue.typeId() != QMetaType::QString
                ? sizeValue.toDouble()
                : fontSize(font);
            if (drop != 0 || fontSize(font) != nominal) {
                font.setPixelSize(std::max(1, int(std::lround(nominal - drop))));
                attributes.setFont(font, QTextCharFormat::FontPropertiesAll);
            }
            if (notes && info) {
                const qreal size = fontSize(font);
                paragraph = DocStyle::paragraphStyle(info->kind, info->level, info->origin, info->spacing, size);
                DocStyle::applyNotesSpacing(*paragraph, *info);
                const bool bold = attributes.property(boldProperty).toBool();
                const bool italic = attributes.property(italicProperty).toBool();
                QFont face = DocStyle::font(info->kind == DocBlockKind::code, size, bold ? QFont::DemiBold : QFont::Normal);
                face.setItalic(italic);
                face.setStrikeOut(attributes.property(strikeProperty).toBool());
                attributes.setFont(face, QTextCharFormat::FontPropertiesAll);
                attributes.setProperty(obliquenessProperty, italic ? 0.2 : 0.0);
            }
        }
    }
    // The typed character joins the caret's block, so an empty block takes the typing paragraph format at once.
    // A chapter title's format never reaches a block this way under the lock: that would make a second title.
    QTextCursor cursor = textCursor();
    const bool titleLocked = locksChapterTitles && doc_text_view_detail::isChapterTitle(info);
    if (info && paragraph && cursor.block().length() == 1 && !titleLocked) {
        paragraph->setProperty(blockProperty, info->signature());
        QTextCharFormat blockChar = attributes;
        blockChar.clearProperty(blockProperty);
        m_restyling = true;
        QTextCursor blockCursor(cursor.block());
        blockCursor.joinPreviousEditBlock();
        blockCursor.setBlockFormat(*paragraph);
        blockCursor.setBlockCharFormat(blockChar);
        blockCursor.endEditBlock();
        m_restyling = false;
    }
    if (!cursor.hasSelection())
        setCurrentCharFormat(attributes);
    if (wasEmpty && placeholderText)
        updatePlaceholder();
    if (customCaret)
        scheduleCaretUpdate();
}

void DocTextView::updatePlaceholder()
{
    if (placeholderText && document()->isEmpty())
        viewport()->update();
}

void DocTextView::updateCaret()
{
    const bool active = customCaret && window() && hasFocus() && window()->isActiveWindow()
        && !textCursor().hasSelection();
    const std::optional<QRectF> rect = active ? caretRect() : std::nullopt;
    if (!rect) {
        m_caret->hideCaret();
        return;
    }
    m_caret->place(*rect, DocStyle::accent().color());
}

void DocTextView::scheduleCaretUpdate()
{
    QMetaObject::invokeMethod(this, [this] { updateCaret(); }, Qt::QueuedConnection);
}

void DocTextView::applyPalette()
{
    QPalette palette = this->palette();
    const QColor soft = DocStyle::accentSoft().color();
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
        palette.setColor(group, QPalette::Highlight, soft);
        palette.setColor(group, QPalette::HighlightedText, primaryTextColor().color());
        // The text system draws its insertion point in the text colour; every run has a colour of its own.
        palette.setColor(group, QPalette::Text, customCaret ? QColor(Qt::transparent)
                                                            : DocStyle::accent().color());
    }
    setPalette(palette);
    setCursorWidth(customCaret ? 0 : 1);
}

void DocTextView::restyleAll()
{
    if (textLength() == 0)
        return;
    m_restyling = true;
    doc_text_view_detail::restyleJoined(document(), 0, textLength(), false);
    m_restyling = false;
}

void DocTextView::applyTheme()
{
    applyPalette();
    // Links and tints are derived colours: the text takes the new theme's.
    restyleAll();
    if (customCaret)
        updateCaret();
    viewport()->update();
}

void DocTextView::reapplyAppearanceSizeDrop()
{
    const qreal drop = DocStyle::darkSizeDrop();
    if (textLength() > 0 && drop != appliedSizeDelta) {
        appliedSizeDelta = drop;
        const QTextCursor selection = textCursor();
        restyleAll();
        setTextCursor(selection);
    }
    applyPalette();
    if (customCaret)
        updateCaret();
    viewport()->update();
}

void DocTextView::updateInset()
{
    const qreal inset = sideInset.value_or(std::max<qreal>(36, (width() - 1180) * 0.5 + 36));
    if (std::abs(m_inset - inset) <= 0.5)
        return;
    m_inset = inset;
    // The margins are the view's own, outside the document, so a change is no edit of the text.
    const int margin = int(std::lround(inset));
    setViewportMargins(margin, 0, margin, 0);
    // The text is laid out again for the narrower viewport now, not at the next resize.
    QResizeEvent relayout(size(), QSize(-1, -1));
    QTextEdit::resizeEvent(&relayout);
}

QRectF DocTextView::handleRectInViewport() const
{
    return QRectF(m_handle->geometry()).translated(-QPointF(viewport()->pos()));
}

bool DocTextView::event(QEvent *event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove: {
        // A pointer in the side margins acts on the text as it would beside it, as the text system does, and one
        // sent to this view itself goes to the text under it. An event the viewport did not take (a right or middle
        // press the text ignores) passes up to this view on its way to the parents: it goes on there, as does one
        // that came back from our own forwarding, instead of being sent to the viewport again and again.
        auto *mouse = static_cast<QMouseEvent *>(event);
        const bool passedUp = std::exchange(m_viewportLeftMouse, false);
        if (m_forwardingMouse || passedUp)
            return QTextEdit::event(event);
        QMouseEvent forwarded(mouse->type(), mouse->position() - QPointF(viewport()->pos()), mouse->scenePosition(),
                              mouse->globalPosition(), mouse->button(), mouse->buttons(), mouse->modifiers());
        m_forwardingMouse = true;
        QCoreApplication::sendEvent(viewport(), &forwarded);
        m_forwardingMouse = false;
        return true;
    }
    default:
        return QTextEdit::event(event);
    }
}

bool DocTextView::viewportEvent(QEvent *event)
{
    const QEvent::Type type = event->type();
    const bool mouse = type == QEvent::MouseButtonPress || type == QEvent::MouseButtonRelease
                       || type == QEvent::MouseButtonDblClick || type == QEvent::MouseMove;
    const bool handled = QTextEdit::viewportEvent(event);
    if (mouse)
        m_viewportLeftMouse = !(handled && event->isAccepted());
    return handled;
}

void DocTextView::updateHover(QPointF point)
{
    const std::optional<TextRange> paragraph =
        formattingEnabled && showsBlockHandle && textLength() > 0 ? paragraphRange(point) : std::nullopt;
    if (!paragraph) {
        m_handle->hide();
        return;
    }
    hoverParagraph = paragraph;
    const QTextBlock block = document()->findBlock(int(paragraph->location));
    qreal centre = 0;
    if (const std::optional<qreal> baseline = m_layout.firstBaseline(block); baseline && block.length() > 1) {
        const QFontMetricsF metrics(fontAt(block, block.position()));
        centre = *baseline + documentOrigin().y() - (metrics.ascent() - metrics.descent()) / 2;
    } else {
        centre = firstLineRect(*paragraph).center().y();
    }
    const QPointF column = containerOrigin() + QPointF(viewport()->pos());
    m_handle->setGeometry(int(std::round(column.x() * 0.5 - 10)), int(std::round(centre + viewport()->y() - 12)), 20, 24);
    m_handle->paragraph = paragraph;
    m_handle->show();
}

std::optional<std::pair<TextRange, QString>> DocTextView::keyEdit(QKeyEvent *event) const
{
    const QTextCursor cursor = textCursor();
    const TextRange selection{cursor.selectionStart(), cursor.selectionEnd() - cursor.selectionStart()};
    const auto extended = [&](QTextCursor::MoveOperation move) -> TextRange {
        if (cursor.hasSelection())
            return selection;
        QTextCursor moved = cursor;
        moved.movePosition(move, QTextCursor::KeepAnchor);
        return {moved.selectionStart(), moved.selectionEnd() - moved.selectionStart()};
    };
    if (event->matches(QKeySequence::Cut))
        return std::pair{selection, QString()};
    if (event->matches(QKeySequence::DeleteStartOfWord))
        return std::pair{extended(QTextCursor::PreviousWord), QString()};
    if (event->matches(QKeySequence::DeleteEndOfWord))
        return std::pair{extended(QTextCursor::NextWord), QString()};
    if (event->matches(QKeySequence::DeleteEndOfLine))
        return std::pair{extended(QTextCursor::EndOfLine), QString()};
    if (event->key() == Qt::Key_Backspace)
        return std::pair{extended(QTextCursor::PreviousCharacter), QString()};
    if (event->key() == Qt::Key_Delete)
        return std::pair{extended(QTextCursor::NextCharacter), QString()};
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
        return std::pair{selection, u"\n"_s};
    const Qt::KeyboardModifiers commands = Qt::ControlModifier | Qt::MetaModifier | Qt::AltModifier;
    const QString text = event->text();
    if (!text.isEmpty() && !(event->modifiers() & commands) && (text.at(0).isPrint() || text.at(0) == u'\t'))
        return std::pair{selection, text};
    return std::nullopt;
}

bool DocTextView::leaveByKey(QKeyEvent *event)
{
    const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
    const bool tab = event->key() == Qt::Key_Tab || event->key() == Qt::Key_Backtab;
    bool forward = true;
    if (tab && (modifiers & ~Qt::ShiftModifier) == Qt::ControlModifier)
        forward = event->key() == Qt::Key_Tab && !(modifiers & Qt::ShiftModifier);
    else if (event->key() != Qt::Key_Escape || modifiers != Qt::NoModifier || m_composing)
        return false;
    // The text edit keeps Tab to itself; the widget's own walk goes on along the window's tab order.
    QWidget::focusNextPrevChild(forward);
    event->accept();
    return true;
}

void DocTextView::keyPressEvent(QKeyEvent *event)
{
    if (leaveByKey(event))
        return;
    if (handleEditingKey(event)) {
        event->accept();
        return;
    }
    if (const auto edit = keyEdit(event)) {
        if (!performEdit(edit->first, edit->second, [&] { QTextEdit::keyPressEvent(event); }))
            event->accept(); // refused without a word
        return;
    }
    if (event->matches(QKeySequence::Undo) || event->matches(QKeySequence::Redo)) {
        stepHistory(event->matches(QKeySequence::Undo));
        event->accept();
        finishPendingEdit();
        return;
    }
    QTextEdit::keyPressEvent(event); // moves, copies, undo
    finishPendingEdit();
}

void DocTextView::stepHistory(bool back)
{
    // Qt's own undo and redo put the caret where they add up the runs the step changed, and a run whose format one
    // step set twice (the style, then the look that comes with it) is counted twice: a character on, or past the
    // end of the text, where Qt refuses the position with a warning and leaves the caret at the start. The end of
    // the region the step changed is where the caret goes, as Qt has it for typing.
    QTextDocument *text = document();
    if (isReadOnly() || !(back ? text->isUndoAvailable() : text->isRedoAvailable()))
        return;
    std::optional<int> end;
    const QMetaObject::Connection watch = connect(text, &QTextDocument::contentsChange, this,
                                                  [&end](int from, int, int added) { end = std::max(end.value_or(0), from + added); });
    // The step goes back (or on) to a state the text already had, styled as it was then. It is no edit to restyle:
    // a restyle written now would be a step of its own on top of the history, clearing the redo, and where the step
    // undone was an earlier restyle (a typed tab's format, apart from the tab itself) the same restyle would come
    // straight back, so that Undo never got past it to the tab.
    withoutEditTracking([&] {
        if (back)
            text->undo();
        else
            text->redo();
    });
    disconnect(watch);
    if (!end)
        return;
    QTextCursor caret(text);
    caret.setPosition(std::min(*end, text->characterCount() - 1));
    setTextCursor(caret);
    ensureCursorVisible();
    viewport()->update(); // list numbers, bars and code blocks depend on the neighbours
    // Saved as any change of the text is, at once for every way of stepping (the keys, the menus, a toast).
    if (m_host)
        m_host->textDidChange(*this);
}

void DocTextView::inputMethodEvent(QInputMethodEvent *event)
{
    // Composing while the event leaves a preedit string showing; a commit or an empty preedit ends it.
    m_composing = !event->preeditString().isEmpty();
    const QTextCursor cursor = textCursor();
    TextRange range{cursor.selectionStart(), cursor.selectionEnd() - cursor.selectionStart()};
    if (event->commitString().isEmpty() && event->replacementLength() == 0) {
        // Composing changes no text yet, but where a commit would be refused nothing is composed either.
        if (event->preeditString().isEmpty() || shouldChangeText(range, event->preeditString()))
            QTextEdit::inputMethodEvent(event);
        else
            event->accept();
        return;
    }
    if (event->replacementLength() > 0)
        range = {cursor.position() + event->replacementStart(), event->replacementLength()};
    if (!performEdit(range, event->commitString(), [&] { QTextEdit::inputMethodEvent(event); }))
        event->accept();
}

void DocTextView::insertFromMimeData(const QMimeData *source)
{
    const QTextCursor cursor = textCursor();
    const TextRange range{cursor.selectionStart(), cursor.selectionEnd() - cursor.selectionStart()};
    // A drop from elsewhere brings its words, not its formats.
    const bool rich = source && (source->hasHtml() || source->hasFormat(u"text/rtf"_s));
    if (plainDrop && rich && source->hasText()) {
        const QString text = source->text();
        performEdit(range, text, [&] { textCursor().insertText(text, currentCharFormat()); });
        return;
    }
    performEdit(range, source ? source->text() : QString(), [&] { QTextEdit::insertFromMimeData(source); });
}

void DocTextView::paintEvent(QPaintEvent *event)
{
    {
        QPainter painter(viewport());
        m_layout.drawBackground(painter, event->rect(), documentOrigin());
        if (placeholderText && document()->isEmpty()) {
            const QTextBlock block = document()->firstBlock();
            const QTextCharFormat typing = currentCharFormat();
            const QFont font = typing.font();
            const qreal baseline = m_layout.firstBaseline(block).value_or(QFontMetricsF(font).ascent());
            const qreal x = (block.layout() ? block.layout()->position().x() : m_layout.columnLeft())
                + block.blockFormat().leftMargin() + block.blockFormat().textIndent();
            painter.setFont(font);
            painter.setPen(DocStyle::tertiaryText().color());
            painter.drawText(QPointF(x, baseline) + documentOrigin(), *placeholderText);
        }
    }
    QTextEdit::paintEvent(event);
}

void DocTextView::resizeEvent(QResizeEvent *event)
{
    QTextEdit::resizeEvent(event);
    updateInset();
    if (customCaret)
        scheduleCaretUpdate();
}

std::optional<qsizetype> DocTextView::linkIndexAt(QPointF point, QUrl *url) const
{
    const QString href = anchorAt(point.toPoint());
    if (href.isEmpty())
        return std::nullopt;
    if (url)
        *url = QUrl(href);
    return cursorForPosition(point.toPoint()).position();
}

void DocTextView::mouseMoveEvent(QMouseEvent *event)
{
    if (trackMarquee(event))
        return;
    const QPointF point = event->position();
    if (ArrowOverlayHostingView::hitsOverlay(viewport(), event)) {
        m_handle->hide();
        viewport()->setCursor(Qt::ArrowCursor);
        return;
    }
    if (isOverFloatingOverlay(point)) {
        m_handle->hide();
        return;
    }
    if (m_handle->isVisible() && handleRectInViewport().adjusted(-2, -2, 2, 2).contains(point)) {
        viewport()->setCursor(Qt::OpenHandCursor);
        return;
    }
    QTextEdit::mouseMoveEvent(event);
    if (point.x() < containerOrigin().x() - 4)
        viewport()->setCursor(Qt::ArrowCursor);
    else if (linkIndexAt(point, nullptr))
        viewport()->setCursor(Qt::PointingHandCursor);
    else
        viewport()->setCursor(Qt::IBeamCursor);
    setCursor(Qt::ArrowCursor); // the side margins
    updateHover(point);
}

void DocTextView::leaveEvent(QEvent *event)
{
    QTextEdit::leaveEvent(event);
    const QPointF point = viewport()->mapFromGlobal(QCursor::pos());
    if (!handleRectInViewport().adjusted(-4, -4, 4, 4).contains(point))
        m_handle->hide();
}

void DocTextView::mousePressEvent(QMouseEvent *event)
{
    m_mouseDown = event->button() == Qt::LeftButton;
    if (m_host)
        m_host->selectionChanged(*this);
    const bool plainLeft = event->button() == Qt::LeftButton && event->modifiers() == Qt::NoModifier;
    if (plainLeft && toggleTodoAt(event->position())) {
        event->accept();
        return;
    }
    QUrl url;
    if (plainLeft && linkIndexAt(event->position(), &url)) {
        // A link is the host's to open; the press moves nothing.
        m_pressedLink = url;
        event->accept();
        return;
    }
    m_pressedLink.reset();
    if (plainLeft && !isOverText(event->position())) {
        // Beside the text a drag selects whole paragraphs, and a click only places the caret.
        m_marqueeStart = event->position() - documentOrigin();
        m_marqueeMoved = false;
        event->accept();
        return;
    }
    QTextEdit::mousePressEvent(event);
    if (m_host)
        m_host->selectionChanged(*this);
}

void DocTextView::mouseReleaseEvent(QMouseEvent *event)
{
    const bool wasDown = m_mouseDown && event->button() == Qt::LeftButton;
    if (event->button() == Qt::LeftButton)
        m_mouseDown = false;
    if (trackMarquee(event))
        return;
    if (m_pressedLink) {
        QUrl url;
        const std::optional<qsizetype> index = linkIndexAt(event->position(), &url);
        const QUrl pressed = *m_pressedLink;
        m_pressedLink.reset();
        if (index && url == pressed && m_host)
            m_host->clickedOnLink(*this, url, *index);
        event->accept();
        return;
    }
    QTextEdit::mouseReleaseEvent(event);
    // The selection a drag made settles when the button comes up.
    if (wasDown && m_host)
        m_host->selectionChanged(*this);
}

void DocTextView::focusInEvent(QFocusEvent *event)
{
    QTextEdit::focusInEvent(event);
    if (customCaret)
        scheduleCaretUpdate();
}

void DocTextView::focusOutEvent(QFocusEvent *event)
{
    QTextEdit::focusOutEvent(event);
    m_caret->hideCaret();
}

void DocTextView::changeEvent(QEvent *event)
{
    QTextEdit::changeEvent(event);
    if (event->type() == QEvent::ActivationChange && customCaret) {
        if (window() && window()->isActiveWindow())
            updateCaret();
        else
            m_caret->hideCaret();
    }
}

void DocTextView::scrollContentsBy(int dx, int dy)
{
    QTextEdit::scrollContentsBy(dx, dy);
    if (customCaret)
        scheduleCaretUpdate();
}

} // namespace pelko

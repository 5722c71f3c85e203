/*
 * Scrolls a document widget that is as tall as its own content, inside a holder that adds the top
 * and bottom insets around it. Changes of width, text height or insets end in layoutDocument(),
 * which sizes the document, then the holder, and emits boundsChanged. Clip coordinates and scroll
 * bar values differ by the top inset, and the scroll, anchor and animation methods all convert
 * through that. On a width change an anchor has to be taken before the layout and restored after
 * it. Mouse events from the margins and pinch gestures come in through viewportEvent() and
 * eventFilter().
 */
#include "ui/editor/editor_scroll_view.h"

#include "ui/editor/doc_footer_container.h"
#include "ui/editor/doc_text_view.h"

#include <QAbstractTextDocumentLayout>
#include <QMouseEvent>
#include <QNativeGestureEvent>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextLayout>
#include <QVariantAnimation>
#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace pelko {

namespace editor_scroll_view_detail {

// The top of the line that holds character `index`, in the text view's coordinates.
std::optional<qreal> lineTop(const DocTextView &view, qsizetype index)
{
    const QTextDocument *document = view.document();
    const QTextBlock block = document->findBlock(int(index));
    if (!block.isValid())
        return std::nullopt;
    // Asking for the block's rectangle lays the text out up to it.
    const QRectF blockRect = document->documentLayout()->blockBoundingRect(block);
    const QTextLayout *layout = block.layout();
    // A block without laid-out lines has no line to measure, so the top of the block stands in for
    // it.
    if (!layout || layout->lineCount() == 0)
        return blockRect.top() + view.documentOrigin().y();
    // Lines are looked up by position within the block: index 130 in a block that starts at 120
    // asks for position 10.
    const QTextLine line = layout->lineForTextPosition(int(index - block.position()));
    return layout->position().y() + (line.isValid() ? line.y() : 0) + view.documentOrigin().y();
}

} // namespace editor_scroll_view_detail

EditorScrollView::EditorScrollView(QWidget *parent)
    : QScrollArea(parent)
    , m_holder(new QWidget)
{
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // layoutDocument() alone decides the holder's size; a resizable widget would be stretched to
    // the viewport and the scroll range would be lost.
    setWidgetResizable(false);
    setAutoFillBackground(false);
    viewport()->setAutoFillBackground(false);
    m_holder->installEventFilter(this);
    // The scroll area takes ownership of the holder here; it was created without a parent.
    setWidget(m_holder);
    // After setWidget, which turns it on: the holder is as tall as the document, often less than the view, and
    // filled it would end in a band of the window's colour across the page below the text.
    m_holder->setAutoFillBackground(false);
}

EditorScrollView::~EditorScrollView() = default;

void EditorScrollView::setDocumentView(QWidget *view)
{
    // Setting the same view again has to stop here, or it would be deleted below and then used.
    if (m_document == view)
        return;
    if (m_document) {
        m_document->removeEventFilter(this);
        delete m_document;
    }
    // Stored before textView() is called further down, because that looks the text up through
    // m_document.
    m_document = view;
    if (!view)
        return;
    view->setParent(m_holder);
    view->installEventFilter(this);
    if (DocTextView *text = textView()) {
        // The text view is as tall as its text: this view does the scrolling.
        text->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        text->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        // Gestures over the text arrive at its viewport, not at the text view itself, so the
        // viewport needs the filter too.
        text->viewport()->installEventFilter(this);
        // This connects to the layout object the document has now, so the text view needs its
        // document in place before it is handed over.
        connect(text->document()->documentLayout(), &QAbstractTextDocumentLayout::documentSizeChanged, this,
                [this] { layoutDocument(); });
        // Typing at the bottom of the visible area keeps the caret in sight, as the text view did on its own.
        connect(text, &QTextEdit::cursorPositionChanged, this, [this] {
            // Without the focus test, a cursor moved by code in an editor nobody is typing in
            // would scroll the page.
            if (DocTextView *text = textView(); text && text->hasFocus())
                ensureCaretVisible();
        });
    }
    if (auto *container = qobject_cast<DocFooterContainer *>(view))
        connect(container, &DocFooterContainer::contentHeightChanged, this, [this] { layoutDocument(); });
    // Changing a widget's parent hides it, so it has to be shown again.
    view->show();
    layoutDocument();
}

void EditorScrollView::ensureCaretVisible()
{
    DocTextView *text = textView();
    if (!text)
        return;
    const QRect caret = text->cursorRect();
    // ensureVisible() expects coordinates of the scrolled widget, which is the holder and not the
    // text.
    const QPoint inHolder = text->viewport()->mapTo(m_holder, caret.center());
    // The margin counts from the caret's centre: a caret 20 high centred at 500 asks for 480 to
    // 520, half a caret of room on either side.
    ensureVisible(inHolder.x(), inHolder.y(), 0, caret.height());
}

void EditorScrollView::setScrollBarTopMargin(int margin)
{
    margin = std::max(0, margin);
    if (!m_barSpacer) {
        // The spacer is made only for the first margin above zero. Later calls reuse it, and zero
        // then just flattens it.
        if (margin == 0)
            return;
        m_barSpacer = new QWidget;
        m_barSpacer->setObjectName(u"ScrollBarTopMargin"_s);
        m_barSpacer->setAttribute(Qt::WA_TransparentForMouseEvents);
        addScrollBarWidget(m_barSpacer, Qt::AlignTop);
    }
    m_barSpacer->setFixedHeight(margin);
}

int EditorScrollView::scrollBarTopMargin() const
{
    // setFixedHeight() sets the maximum height, so the margin reads back correctly even before the
    // spacer has been laid out.
    return m_barSpacer ? m_barSpacer->maximumHeight() : 0;
}

DocTextView *EditorScrollView::textView() const
{
    if (auto *text = qobject_cast<DocTextView *>(m_document.data()))
        return text;
    if (auto *container = qobject_cast<DocFooterContainer *>(m_document.data()))
        return container->textView();
    return nullptr;
}

void EditorScrollView::setContentInsets(qreal top, qreal bottom)
{
    m_top = top;
    m_bottom = bottom;
    layoutDocument();
}

qreal EditorScrollView::clipY() const
{
    // With a top inset of 50, bar value 0 gives -50 and bar value 50 gives 0, where the document's
    // top edge meets the top of the viewport.
    return verticalScrollBar()->value() - m_top;
}

qreal EditorScrollView::clipHeight() const
{
    return viewport()->height();
}

qreal EditorScrollView::clipWidth() const
{
    return viewport()->width();
}

void EditorScrollView::scrollClipTo(qreal y)
{
    // A running scroll animation would overwrite the new position at its next step, so it goes
    // first.
    if (m_scrollAnimation)
        delete m_scrollAnimation;
    verticalScrollBar()->setValue(int(std::lround(y + m_top)));
}

void EditorScrollView::animateClipTo(qreal y, int ms)
{
    if (m_scrollAnimation)
        delete m_scrollAnimation;
    auto *animation = new QVariantAnimation(this);
    animation->setStartValue(clipY());
    animation->setEndValue(y);
    animation->setDuration(ms);
    animation->setEasingCurve(QEasingCurve::OutCubic);
    connect(animation, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        // Sets the bar directly, because scrollClipTo() would delete this animation while it is
        // still emitting.
        verticalScrollBar()->setValue(int(std::lround(value.toDouble() + m_top)));
    });
    m_scrollAnimation = animation;
    // The animation deletes itself when it stops, and the QPointer in m_scrollAnimation then
    // becomes null.
    animation->start(QAbstractAnimation::DeleteWhenStopped);
}

qreal EditorScrollView::documentHeight() const
{
    if (auto *container = qobject_cast<DocFooterContainer *>(m_document.data()))
        return container->contentHeight();
    return m_document ? m_document->height() : 0;
}

void EditorScrollView::setAllowsMagnification(bool allows, qreal minimum, qreal maximum)
{
    m_allowsMagnification = allows;
    m_minMagnification = minimum;
    m_maxMagnification = maximum;
    // Applies the new limits to the current factor; when magnification is not allowed this brings
    // it back to 1.
    setMagnification(m_magnification);
}

void EditorScrollView::setMagnification(qreal value)
{
    const qreal clamped = m_allowsMagnification ? std::clamp(value, m_minMagnification, m_maxMagnification) : 1.0;
    // A pinch that pushes on against a limit leaves the factor unchanged and emits nothing.
    if (std::abs(clamped - m_magnification) < 1e-9)
        return;
    m_magnification = clamped;
    Q_EMIT magnificationChanged();
}

void EditorScrollView::animateMagnification(qreal value, int ms)
{
    if (m_magnifyAnimation)
        delete m_magnifyAnimation;
    auto *animation = new QVariantAnimation(this);
    animation->setStartValue(m_magnification);
    // The target is not clamped here but at each step: with a maximum of 3 and a target of 4, the
    // factor stays at 3 once it gets there.
    animation->setEndValue(value);
    animation->setDuration(ms);
    animation->setEasingCurve(QEasingCurve::OutCubic);
    connect(animation, &QVariantAnimation::valueChanged, this,
            [this](const QVariant &step) { setMagnification(step.toDouble()); });
    m_magnifyAnimation = animation;
    animation->start(QAbstractAnimation::DeleteWhenStopped);
}

void EditorScrollView::beginLiveMagnify()
{
    // Repeated calls during one pinch are ignored, so liveMagnifyStarted is emitted once until
    // endLiveMagnify() runs.
    if (!m_allowsMagnification || m_liveMagnify)
        return;
    m_liveMagnify = true;
    Q_EMIT liveMagnifyStarted();
}

void EditorScrollView::magnifyBy(qreal delta)
{
    if (m_allowsMagnification)
        setMagnification(m_magnification * (1 + delta));
}

void EditorScrollView::endLiveMagnify()
{
    if (!m_liveMagnify)
        return;
    m_liveMagnify = false;
    Q_EMIT liveMagnifyEnded();
}

void EditorScrollView::fitTextHeight()
{
    DocTextView *text = textView();
    if (!text)
        return;
    qreal height = std::ceil(text->document()->size().height());
    // A lone text view fills the visible area, so a click under a short text lands in it.
    if (text == m_document)
        height = std::max(height, clipHeight() - m_top - m_bottom);
    // Sizes are whole points and at least 1. A viewport 600 high with insets of 50 and 20 gives a
    // lone short text 530.
    const int wanted = std::max(1, int(height));
    if (text->height() != wanted)
        text->resize(text->width(), wanted);
}

void EditorScrollView::layoutDocument()
{
    // Resizing the document changes the text layout and sends resize events, and both lead back
    // here.
    if (m_laying)
        return;
    m_laying = true;
    const int width = viewport()->width();
    qreal height = 0;
    if (m_document) {
        m_document->move(0, int(std::lround(m_top)));
        // The width goes first, because line wrapping, and with it the text height, depends on it.
        if (m_document->width() != width)
            m_document->resize(width, m_document->height());
        fitTextHeight();
        height = documentHeight();
    }
    // The holder's height sets the scroll range: insets of 50 and 20 around a document of 1000
    // make 1070.
    m_holder->resize(width, int(std::ceil(m_top + height + m_bottom)));
    // Cleared before the signal, so that a listener may ask for another layout.
    m_laying = false;
    Q_EMIT boundsChanged();
}

std::optional<EditorScrollView::Anchor> EditorScrollView::topAnchor() const
{
    DocTextView *text = textView();
    if (!text || text->textLength() == 0 || !m_document)
        return std::nullopt;
    // At the very top nothing needs keeping.
    if (!(clipY() > 1 - m_top))
        return std::nullopt;
    // Adding the inset picks the line just under the header, not the one hidden behind it. With an
    // inset of 50 and the bar at 300, clipY() is 250 and the point is 300.
    const QPoint inDocument(0, int(std::lround(clipY() + m_top)));
    const qreal y = text->mapFrom(m_document, inDocument).y() - text->documentOrigin().y();
    // Below the end of the text, over a footer for instance, there is no line to hold on to.
    if (text->document()->size().height() <= y)
        return std::nullopt;
    const int index = text->document()->documentLayout()->hitTest(QPointF(1, std::max<qreal>(y, 0)), Qt::FuzzyHit);
    if (index < 0)
        return std::nullopt;
    const std::optional<qreal> top = editor_scroll_view_detail::lineTop(*text, index);
    if (!top)
        return std::nullopt;
    // The offset is how far into its line the point lies: 300 in a line that starts at 290 gives
    // 10.
    return Anchor{index, y - (*top - text->documentOrigin().y())};
}

void EditorScrollView::restoreAnchor(const Anchor &anchor)
{
    DocTextView *text = textView();
    // The text may have become shorter since the anchor was taken.
    if (!text || !m_document || anchor.index >= text->textLength())
        return;
    const std::optional<qreal> top = editor_scroll_view_detail::lineTop(*text, anchor.index);
    if (!top)
        return;
    const QPointF inText(0, *top + anchor.offset);
    // Subtracting the inset undoes the addition made in topAnchor().
    qreal y = text->mapTo(m_document, inText.toPoint()).y() + (inText.y() - std::floor(inText.y())) - m_top;
    // A document of 1000 in a view of 600 with a bottom inset of 20 stops at 420. One that fits
    // leaves the negative top inset as its sole position.
    y = std::clamp(y, -m_top, std::max(-m_top, documentHeight() - clipHeight() + m_bottom));
    if (std::abs(clipY() - y) > 0.5)
        scrollClipTo(y);
}

void EditorScrollView::resizeEvent(QResizeEvent *event)
{
    const int oldWidth = event->oldSize().width();
    std::optional<Anchor> anchor;
    // The first resize reports an old width of -1, and there is no earlier position worth keeping.
    if (std::abs(event->size().width() - oldWidth) > 0.5 && oldWidth > 10)
        anchor = topAnchor();
    QScrollArea::resizeEvent(event);
    layoutDocument();
    if (anchor)
        restoreAnchor(*anchor);
    // Emitted once more after the anchor is restored, so listeners end with the final position.
    Q_EMIT boundsChanged();
}

void EditorScrollView::scrollContentsBy(int dx, int dy)
{
    QScrollArea::scrollContentsBy(dx, dy);
    Q_EMIT boundsChanged();
}

bool EditorScrollView::forwardMarginEvent(QEvent *event)
{
    auto *mouse = static_cast<QMouseEvent *>(event);
    DocTextView *text = textView();
    if (!text || !m_document)
        return false;
    if (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick) {
        // Holder coordinates, to match the document's geometry, which is relative to the holder.
        const QPointF point = m_holder->mapFromGlobal(mouse->globalPosition());
        const QRectF document = m_document->geometry();
        // Above the document, or under a lone text view, the click belongs to the text.
        const bool margin = point.x() >= document.left() && point.x() < document.right()
            && (point.y() < document.top() || (m_document == text && point.y() >= document.bottom()));
        if (!margin)
            return false;
        // From this press on, moves and the release go to the text as well, wherever the pointer
        // travels, so a selection can be dragged out of the margin.
        m_forwarding = true;
    } else if (!m_forwarding) {
        return false;
    }
    QPointF inText = text->mapFromGlobal(mouse->globalPosition());
    // A press 30 points above the text becomes y 0, which is in the first line.
    inText.setY(std::clamp<qreal>(inText.y(), 0, text->height() - 1));
    QMouseEvent forwarded(mouse->type(), inText, mouse->scenePosition(), text->mapToGlobal(inText),
                          mouse->button(), mouse->buttons(), mouse->modifiers());
    QCoreApplication::sendEvent(text, &forwarded);
    if (event->type() == QEvent::MouseButtonRelease)
        m_forwarding = false;
    return true;
}

bool EditorScrollView::viewportEvent(QEvent *event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::MouseButtonRelease:
        // Covers clicks on the viewport itself, where the holder ends above the bottom of the
        // view; clicks on the holder arrive through eventFilter().
        if (forwardMarginEvent(event))
            return true;
        break;
    default:
        break;
    }
    return QScrollArea::viewportEvent(event);
}

bool EditorScrollView::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::MouseButtonRelease:
        // Presses on the document pass through untouched; only those that land on the bare holder
        // are candidates.
        if (watched == m_holder && forwardMarginEvent(event))
            return true;
        break;
    case QEvent::NativeGesture: {
        auto *gesture = static_cast<QNativeGestureEvent *>(event);
        if (!m_allowsMagnification)
            break;
        if (gesture->gestureType() == Qt::BeginNativeGesture) {
            beginLiveMagnify();
        } else if (gesture->gestureType() == Qt::ZoomNativeGesture) {
            // A zoom step may come without a begin gesture; when there was one, this call does
            // nothing.
            beginLiveMagnify();
            magnifyBy(gesture->value());
            return true;
        } else if (gesture->gestureType() == Qt::EndNativeGesture) {
            endLiveMagnify();
        }
        break;
    }
    case QEvent::Resize:
        // Reacts to a document resized from elsewhere; resizes made by layoutDocument() are
        // skipped.
        if (watched == m_document && !m_laying)
            layoutDocument();
        break;
    default:
        break;
    }
    return QScrollArea::eventFilter(watched, event);
}

} // namespace pelko

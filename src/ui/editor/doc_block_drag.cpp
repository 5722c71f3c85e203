// Dragging blocks: the handle drag inside the view with its ghost, veil and drop bar, the system drag that takes
// over once the pointer leaves the view, and the drop rules of the editor.
#include "ui/editor/doc_block_drag.h"

#include "ui/editor/block_handle_view.h"
#include "ui/editor/doc_style.h"
#include "ui/editor/doc_text_view.h"
#include "ui/editor/doc_text_view_host.h"
#include "ui/kit/theme_colors.h"

#include <QDrag>
#include <QDropEvent>
#include <QLineF>
#include <QMimeData>
#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>
#include <QTextCursor>
#include <cmath>

using namespace Qt::StringLiterals;

namespace pelko {
namespace doc_block_drag_detail {

// Past this distance from its start a press on the grip is a drag.
constexpr qreal kMoveThreshold = 3;
// How far outside the view the pointer may go before the blocks leave it.
constexpr qreal kSideSlack = 2;
// Larger than the sideways slack because up to this distance above or below continueBlockDrag()
// scrolls the view instead of handing over to the system drag.
constexpr qreal kVerticalSlack = 40;

// The colour behind the text, which the veil and the cards are made of.
QColor textBackground(qreal alpha)
{
    QColor color = themeWindowBackground().color();
    color.setAlphaF(float(alpha));
    return color;
}

// The layer covers the viewport as it is now and keeps the origin as a function, since the origin
// changes with every scroll.
BlockDragLayer::BlockDragLayer(QWidget *viewport, std::function<QPointF()> origin)
    : QWidget(viewport)
    , m_origin(std::move(origin))
{
    // The overlay lies on top of the text, so without this it would take the mouse events meant
    // for the view below.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setGeometry(viewport->rect());
}

void BlockDragLayer::paintEvent(QPaintEvent *)
{
    const QPointF origin = m_origin();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.fillRect(veil.translated(origin), textBackground(0.6));
    if (indicator) {
        painter.setBrush(DocStyle::accent().color());
        painter.drawRoundedRect(indicator->translated(origin), 1.5, 1.5);
    }
    // blockSnapshot() gives a null picture for an area under one unit wide or high; the veil and
    // the bar are then all there is to draw.
    if (ghost.isNull())
        return;
    // The ghost scales around the grabbed point, which stays under the pointer.
    painter.translate(pointer + origin);
    // With the two translations around it, a document point p lands at the pointer plus scale
    // times (p - anchor). At scale 0.55 a point 100 to the right of the grabbed one is drawn 55 to
    // the right of the pointer.
    painter.scale(ghostScale, ghostScale);
    painter.translate(-anchor);
    painter.setOpacity(ghostOpacity);
    // A soft shadow below the card: a few widening rings that fade out.
    const QRectF shadow = ghostRect.translated(0, 4);
    constexpr int rings = 7;
    for (int ring = rings; ring >= 1; --ring) {
        const qreal spread = 14.0 * ring / rings;
        QColor color(0, 0, 0);
        // Ring 7 is the widest and faintest at an alpha of about 0.005, ring 1 the narrowest and
        // strongest at about 0.037. They overlap, so the shadow darkens towards the card.
        color.setAlphaF(float(0.16 / rings * 1.6 * (1 - qreal(ring - 1) / rings)));
        QPainterPath path;
        // The corner radius grows by the same amount as each side, which keeps the rings' corners
        // concentric with the card's.
        path.addRoundedRect(shadow.adjusted(-spread / 2, -spread / 2, spread / 2, spread / 2), 10 + spread / 2,
                            10 + spread / 2);
        painter.fillPath(path, color);
    }
    QPainterPath card;
    card.addRoundedRect(ghostRect, 10, 10);
    painter.fillPath(card, textBackground(0.92));
    // The picture is drawn as a full rectangle, so the clip is what rounds its corners.
    painter.setClipPath(card);
    painter.drawPixmap(ghostRect.topLeft(), ghost);
}

// Ending the drag in any way takes the overlay off the text. The QPointer is null if the viewport
// has already destroyed its child, and deleting null does nothing.
HandleDrag::~HandleDrag()
{
    delete layer.data();
}

} // namespace doc_block_drag_detail

// The whole widget, frame and margins included, in viewport coordinates. With the viewport at (10,
// 8) inside the widget the result starts at (-10, -8).
QRectF DocTextView::visibleViewRect() const
{
    return QRectF(rect()).translated(-QPointF(viewport()->pos()));
}

// Widens a range to the paragraphs it touches. The last one is found from the last character
// inside the range, not from the position after it, so a range that ends just behind a line break
// does not pull in the next paragraph.
TextRange DocTextView::wholeParagraphs(TextRange range) const
{
    const TextRange first = paragraphRange(range.location);
    const TextRange last = paragraphRange(range.length > 0 ? range.location + range.length - 1 : range.location);
    return {first.location, last.location + last.length - first.location};
}

// The text position where a drop at this point would insert: before the paragraph in its upper
// half, after it from the middle down. For a paragraph at 20 of length 10 whose rectangle spans y
// 100 to 140, y 110 gives 20 and y 120 gives 30.
std::optional<qsizetype> DocTextView::dropTargetUnder(QPointF point) const
{
    const std::optional<TextRange> under = paragraphRange(point);
    if (!under)
        return std::nullopt;
    const QRectF rect = rectForCharacters(*under);
    return point.y() < rect.center().y() ? under->location : under->location + under->length;
}

// Only the first and the last paragraph are measured, and their union covers the height of those
// between. The result is cut to the visible part, unless the blocks lie wholly outside it.
QRectF DocTextView::blocksRect(TextRange range) const
{
    const TextRange whole = wholeParagraphs(range);
    QRectF rect = rectForCharacters(paragraphRange(whole.location))
                      .united(rectForCharacters(paragraphRange(whole.location + std::max<qsizetype>(whole.length - 1, 0))));
    const QRectF visible = visibleViewRect();
    if (rect.intersects(visible))
        rect = rect.intersected(visible);
    return rect;
}

// Prepares the drag and shows its overlay, but nothing counts as moved until continueBlockDrag()
// sees the pointer pass the threshold. When this returns early no state is set, and
// continueBlockDrag() and endBlockDrag() then do nothing.
void DocTextView::dragBlocks(TextRange paragraph, QPointF start)
{
    namespace detail = doc_block_drag_detail;
    if (!window() || textLength() == 0)
        return;
    auto drag = std::make_unique<detail::HandleDrag>();
    drag->paragraph = paragraph;
    // The source may differ from the paragraph under the handle, so both are kept: a drag moves
    // the source, a mere click selects the paragraph.
    drag->source = BlockHandleView::dragSource(*this, paragraph);
    const QPointF origin = documentOrigin();
    drag->start = start - origin;
    const QRectF picture = blocksRect(drag->source).adjusted(-6, -4, 6, 4);
    // The picture is taken before the layers cover the text.
    const QPixmap ghost = blockSnapshot(picture);
    auto *layer = new detail::BlockDragLayer(viewport(), [this] { return documentOrigin(); });
    layer->veil = picture.translated(-origin);
    layer->ghost = ghost;
    layer->ghostRect = layer->veil;
    // Anchor and pointer start out equal, so at first the ghost lies exactly over its own text.
    layer->anchor = drag->start;
    layer->pointer = drag->start;
    layer->show();
    layer->raise();
    drag->layer = layer;
    // This also destroys the state of a drag that was still open, together with its overlay.
    m_handleDrag = std::move(drag);
    m_handle->update(); // it stands aside while its blocks travel
    if (m_host)
        m_host->selectionChanged(*this);
}

void DocTextView::continueBlockDrag(QPointF point)
{
    namespace detail = doc_block_drag_detail;
    if (!m_handleDrag)
        return;
    detail::HandleDrag &drag = *m_handleDrag;
    // Once set, `moving` stays set, so coming back to the start does not turn the drag into a
    // click again.
    if (!drag.moving && QLineF(point - documentOrigin(), drag.start).length() < detail::kMoveThreshold)
        return;
    drag.moving = true;
    const QRectF visible = visibleViewRect();
    if (point.x() < visible.left() - detail::kSideSlack || point.x() > visible.right() + detail::kSideSlack
        || point.y() < visible.top() - detail::kVerticalSlack || point.y() > visible.bottom() + detail::kVerticalSlack) {
        // Copied first because the reset destroys the object that `drag` refers to. The reset also
        // removes the overlay, which would otherwise show up in the picture that
        // beginBlockDragOut() takes.
        const TextRange source = drag.source;
        m_handleDrag.reset();
        m_handle->hide();
        beginBlockDragOut(source, point);
        return;
    }
    // Above or below the text the view scrolls towards the pointer.
    const qreal overshoot = point.y() < 0 ? point.y() : std::max<qreal>(0, point.y() - viewport()->height());
    // Each call scrolls by the overshoot itself: 12 units above the viewport move the text by 12,
    // so going further out scrolls faster.
    if (overshoot != 0)
        verticalScrollBar()->setValue(verticalScrollBar()->value() + int(std::lround(overshoot)));

    // Read again after the scrolling above, which has moved the origin. An older value would put
    // the ghost and the bar off by the scrolled distance.
    const QPointF origin = documentOrigin();
    detail::BlockDragLayer *layer = drag.layer;
    if (!layer)
        return;
    const qreal distance = QLineF(point - origin, drag.start).length();
    layer->pointer = point - origin;
    // The ghost shrinks and fades with its distance from the start. At 70 the scale is 0.9; it
    // stops at 0.55 from 315 on, and the opacity stops at 0.5 from 450 on.
    layer->ghostScale = std::max(0.55, 1 - distance / 700);
    layer->ghostOpacity = std::max(0.5, 1 - distance / 900);
    layer->indicator.reset();
    if (const std::optional<qsizetype> target = dropTargetUnder(point)) {
        const TextRange source = wholeParagraphs(drag.source);
        // moveBlocks() refuses a target inside the source or at either edge of it, so no bar is
        // shown there. For a source at 20 of length 10 these are the positions 20 to 30.
        if (*target < source.location || *target > source.location + source.length) {
            // The paragraph is certain to exist, since dropTargetUnder() has just found one at the
            // same point.
            const QRectF under = rectForCharacters(*paragraphRange(point));
            const bool before = point.y() < under.center().y();
            // The width is not positive when the document has no set text width, hence the
            // fallback.
            const qreal width = document()->textWidth() > 0 ? document()->textWidth() : 600;
            // The bar is 3 high and centred 5 outside the paragraph: above one whose top is at 100
            // it runs from 93.5 to 96.5.
            const qreal centre = before ? under.top() - 5 : under.bottom() + 5;
            layer->indicator = QRectF(containerOrigin().x(), centre - 1.5, width, 3).translated(-origin);
        }
    }
    layer->update();
}

void DocTextView::endBlockDrag(QPointF point)
{
    if (!m_handleDrag)
        return;
    // Taken out of the member before anything else runs, so code called during the move or the
    // selection finds no drag in progress.
    const std::unique_ptr<doc_block_drag_detail::HandleDrag> drag = std::move(m_handleDrag);
    const bool moved = drag->moving;
    const TextRange source = drag->source;
    const TextRange paragraph = drag->paragraph;
    // The overlay goes before the text changes. The destructor later finds the QPointer cleared
    // and has nothing left to delete.
    delete drag->layer.data();
    m_handle->hide();
    if (moved)
        moveBlocksAnnounced(source, point);
    else
        selectBlocks(paragraph);
}

QWidget *DocTextView::blockDragLayer() const
{
    return m_handleDrag ? m_handleDrag->layer.data() : nullptr;
}

// The bar in viewport coordinates at the current scroll position, or nothing while no drag is open
// or the drop would change nothing.
std::optional<QRectF> DocTextView::dropIndicatorRect() const
{
    if (!m_handleDrag || !m_handleDrag->layer || !m_handleDrag->layer->indicator)
        return std::nullopt;
    return m_handleDrag->layer->indicator->translated(documentOrigin());
}

QPixmap DocTextView::blockSnapshot(const QRectF &rect)
{
    if (rect.width() < 1 || rect.height() < 1)
        return {};
    // grab() expects widget coordinates, while `rect` is relative to the viewport. Fractions are
    // rounded outwards so no edge is cut off.
    const QRect area = rect.translated(QPointF(viewport()->pos())).toAlignedRect();
    const QPixmap cached = grab(area);
    // The size is in device pixels, and setting the ratio lets the painter work in logical units:
    // an area of 200 by 40 at ratio 2 becomes 400 by 80 pixels.
    QPixmap image(cached.size());
    image.setDevicePixelRatio(cached.devicePixelRatio());
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath card;
    card.addRoundedRect(QRectF(QPointF(0, 0), QSizeF(area.size())), 10, 10);
    painter.fillPath(card, doc_block_drag_detail::textBackground(1));
    painter.setOpacity(0.85);
    painter.drawPixmap(0, 0, cached);
    return image;
}

// Carries the blocks as rich and plain text for other targets, and their range under the block
// type for performDrop() of the same view. The caller must pass the object on, as
// beginBlockDragOut() does to the QDrag.
QMimeData *DocTextView::blockDragMimeData(TextRange range) const
{
    const auto portable = DocStyle::portableText(document(), range.location, range.length);
    QMimeData *data = richTextMimeData(*portable, portable->toPlainText().trimmed());
    data->setData(QString::fromLatin1(kBlockDragType), blockDragText(range).toUtf8());
    return data;
}

// Runs the system drag and returns only when it has ended, so both flags cleared at the end hold
// for this one drag.
void DocTextView::beginBlockDragOut(TextRange range, QPointF point)
{
    if (textLength() == 0)
        return;
    range = withoutTrailingBreak(range);
    if (selectionMeets(range)) {
        const QTextCursor selection = textCursor();
        // A selection that meets the blocks travels with them. Blocks at 10 of length 5 and a
        // selection from 12 to 30 give the range 10 to 30.
        const qsizetype from = std::min<qsizetype>(selection.selectionStart(), range.location);
        range = {from, std::max<qsizetype>(selection.selectionEnd(), range.location + range.length) - from};
    }
    // Contents and picture are taken before selectBlocks(), or the picture would show the new
    // selection's highlight.
    QMimeData *data = blockDragMimeData(range);
    const QRectF frame = blocksRect(range);
    const QPixmap image = blockSnapshot(frame);
    selectBlocks(range);
    blockDragging = true;
    auto *drag = new QDrag(this);
    drag->setMimeData(data);
    if (!image.isNull()) {
        drag->setPixmap(image);
        // The pointer has usually left the view by now, so this offset can lie outside the picture
        // and even be negative.
        drag->setHotSpot((point - frame.topLeft()).toPoint());
    }
    // The blocks are only ever moved by a drop on this view (which moves them itself), so whatever the other
    // side answers, nothing is taken out of the text here.
    execBlockDrag(drag);
    blockDragging = false;
    droppedOnSelf = false;
}

Qt::DropAction DocTextView::execBlockDrag(QDrag *drag)
{
    // Copy is the default for targets that state no preference. Move has to be allowed as well,
    // because this view answers its own blocks with it.
    return drag->exec(Qt::CopyAction | Qt::MoveAction, Qt::CopyAction);
}

bool DocTextView::isExportDrag(const QMimeData *data)
{
    return data && data->hasFormat(QString::fromLatin1(kExportDragType));
}

// No value means that QTextEdit decides. Blocks dragged from another view end up there too, since
// their range has a meaning only in the text it was taken from.
std::optional<Qt::DropAction> DocTextView::dragOperation(const QMimeData *data, bool fromSelf) const
{
    if (isExportDrag(data))
        return Qt::IgnoreAction;
    if (fromSelf && data && data->hasFormat(QString::fromLatin1(kBlockDragType)))
        return Qt::MoveAction;
    return std::nullopt;
}

bool DocTextView::performDrop(const QMimeData *data, bool fromSelf, QPointF point, QDropEvent *event)
{
    if (!data || isExportDrag(data))
        return false;
    if (fromSelf && data->hasFormat(QString::fromLatin1(kBlockDragType))) {
        const std::optional<TextRange> range =
            parseBlockDragText(QString::fromUtf8(data->data(QString::fromLatin1(kBlockDragType))));
        if (!range)
            return false;
        // Set before the move is tried, so it records where the drop landed even if moveBlocks()
        // refuses it. beginBlockDragOut() clears it once the drag returns.
        droppedOnSelf = true;
        return moveBlocks(*range, point);
    }
    // A block move needs no event, but an ordinary drop is inserted by QTextEdit, which works from
    // one.
    if (!event)
        return false;
    plainDrop = !fromSelf;
    const int position = cursorForPosition(point.toPoint()).position();
    // performEdit() is told the position and the plain text of the change, while the callback lets
    // QTextEdit do the real insertion. A drop counts only if QTextEdit accepted it too.
    const bool dropped = performEdit({position, 0}, data->text(), [&] { QTextEdit::dropEvent(event); });
    plainDrop = false;
    return dropped && event->isAccepted();
}

void DocTextView::dragEnterEvent(QDragEnterEvent *event)
{
    if (isExportDrag(event->mimeData())) {
        event->setDropAction(Qt::IgnoreAction);
        event->ignore();
        return;
    }
    QTextEdit::dragEnterEvent(event);
}

void DocTextView::dragMoveEvent(QDragMoveEvent *event)
{
    const std::optional<Qt::DropAction> operation = dragOperation(event->mimeData(), event->source() == this);
    if (!operation) {
        QTextEdit::dragMoveEvent(event);
        return;
    }
    event->setDropAction(*operation);
    event->setAccepted(*operation != Qt::IgnoreAction);
}

void DocTextView::dropEvent(QDropEvent *event)
{
    const bool fromSelf = event->source() == this;
    const bool blockMove = fromSelf && event->mimeData() && event->mimeData()->hasFormat(QString::fromLatin1(kBlockDragType));
    if (performDrop(event->mimeData(), fromSelf, event->position(), event)) {
        // A block move never reaches QTextEdit's handler, so it has to be accepted here; an
        // ordinary drop already was.
        if (blockMove) {
            event->setDropAction(Qt::MoveAction);
            event->accept();
        }
        return;
    }
    // A refused drop must not be reported as a move, or the source could remove text that arrived
    // nowhere.
    event->setDropAction(Qt::IgnoreAction);
    event->ignore();
}

} // namespace pelko

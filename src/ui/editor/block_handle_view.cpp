/*
 * Draws the grip and turns mouse input on it into a block selection or a block drag in the owning
 * text view. A press stores the paragraph and its position; the first move past the threshold uses
 * that press up and starts the drag, and later moves and the release are forwarded to the owner. A
 * release that still finds the press stored is a click.
 */
#include "ui/editor/block_handle_view.h"

#include "core/bilingual_text.h"
#include "ui/kit/theme_colors.h"

#include <QEnterEvent>
#include <QLineF>
#include <QMouseEvent>
#include <QPainter>
#include <QTextCursor>

using namespace Qt::StringLiterals;

namespace pelko {

BlockHandleView::BlockHandleView(DocTextView *owner, QWidget *parent)
    : QWidget(parent)
    , m_owner(owner)
{
    setCursor(Qt::OpenHandCursor);
    setToolTip(appLocalized(u"拖动可移动 · 点击选中这一段"_s));
    hide();
}

void BlockHandleView::paintEvent(QPaintEvent *)
{
    // While its blocks travel the grip stands aside; it keeps the mouse until the button is released.
    if (m_owner && m_owner->isHandleDragging())
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    const QRectF bounds = rect();
    if (m_hovering) {
        QColor fill = primaryTextColor().color();
        fill.setAlphaF(0.07f);
        painter.setBrush(fill);
        painter.drawRoundedRect(bounds, 5, 5);
    }
    QColor dot = secondaryTextColor().color();
    dot.setAlphaF(float(dot.alphaF() * (m_hovering ? 0.9 : 0.55)));
    painter.setBrush(dot);
    for (const qreal dx : {-3.2, 3.2}) {
        for (const qreal dy : {-6.0, 0.0, 6.0})
            painter.drawEllipse(bounds.center() + QPointF(dx, dy), 1.3, 1.3);
    }
}

void BlockHandleView::enterEvent(QEnterEvent *event)
{
    QWidget::enterEvent(event);
    m_hovering = true;
    update();
}

void BlockHandleView::leaveEvent(QEvent *event)
{
    QWidget::leaveEvent(event);
    m_hovering = false;
    update();
}

// With paragraphs of 10 characters, the grip on the one at 10 and a selection from 5 to 20, the
// result starts at 0 and spans 20 characters before the trailing break is cut.
TextRange BlockHandleView::dragSource(const DocTextView &view, TextRange paragraph)
{
    if (!view.selectionMeets(paragraph))
        return view.withoutTrailingBreak(paragraph);
    const QTextCursor selection = view.textCursor();
    // The selection's end is exclusive, hence the - 1 below: a selection that stops right at the
    // start of the next paragraph does not pull that one in.
    const TextRange first = view.paragraphRange(std::min<qsizetype>(selection.selectionStart(), paragraph.location));
    const TextRange last =
        view.paragraphRange(std::max<qsizetype>(selection.selectionEnd() - 1, paragraph.location + paragraph.length - 1));
    return view.withoutTrailingBreak({first.location, last.location + last.length - first.location});
}

QPointF BlockHandleView::viewportPoint(QPointF position) const
{
    // Goes through global coordinates, so the grip and the viewport need not be parent and child.
    return m_owner ? QPointF(m_owner->viewport()->mapFromGlobal(mapToGlobal(position))) : position;
}

void BlockHandleView::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton || !m_owner || !paragraph) {
        QWidget::mousePressEvent(event);
        return;
    }
    // A copy, so the click or drag acts on the paragraph that was pressed even if the public
    // member changes meanwhile.
    m_downParagraph = paragraph;
    m_downGlobal = event->globalPosition();
    m_downPoint = viewportPoint(event->position());
    setCursor(Qt::ClosedHandCursor);
}

void BlockHandleView::mouseMoveEvent(QMouseEvent *event)
{
    if (!m_owner)
        return;
    if (m_downParagraph && QLineF(event->globalPosition(), m_downGlobal).length() > kDragThreshold) {
        // Emptying the press here lets dragBlocks() run once per press and keeps the release from
        // counting as a click.
        const TextRange grabbed = *std::exchange(m_downParagraph, std::nullopt);
        m_owner->dragBlocks(grabbed, m_downPoint);
    }
    // Asked again, since dragBlocks() has run in between: the owner may be gone or may not have
    // started a drag.
    if (m_owner && m_owner->isHandleDragging())
        m_owner->continueBlockDrag(viewportPoint(event->position()));
}

void BlockHandleView::mouseReleaseEvent(QMouseEvent *event)
{
    // Cleared before the owner is checked, so no press is left over for later moves.
    const std::optional<TextRange> clicked = std::exchange(m_downParagraph, std::nullopt);
    setCursor(Qt::OpenHandCursor);
    if (!m_owner)
        return;
    if (clicked)
        m_owner->selectBlocks(*clicked);
    else if (m_owner->isHandleDragging())
        m_owner->endBlockDrag(viewportPoint(event->position()));
}

} // namespace pelko

#include "ui/editor/block_handle_view.h"

#include <QMouseEvent>
#include <QPainter>
#include <QTextCursor>

namespace pelko {

BlockHandleView::BlockHandleView(DocTextView *owner, QWidget *parent)
    : QWidget(parent)
    , m_owner(owner)
{
    setCursor(Qt::OpenHandCursor);
    hide();
}

void BlockHandleView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(DocStyle::tertiaryText().color());
    // Two columns of three dots, centred.
    for (int column = 0; column < 2; ++column) {
        for (int row = 0; row < 3; ++row)
            painter.drawEllipse(QPointF(width() / 2.0 - 2.5 + 5 * column, height() / 2.0 - 5 + 5 * row), 1.4, 1.4);
    }
}

TextRange BlockHandleView::dragSource(const DocTextView &view, TextRange paragraph)
{
    const QString text = view.plainString();
    const auto withoutBreak = [&text](TextRange range) {
        if (range.length > 0 && range.location + range.length <= text.size()
            && text.at(range.location + range.length - 1) == u'\n')
            --range.length;
        return range;
    };
    const QTextCursor selection = view.textCursor();
    const qsizetype start = selection.selectionStart();
    const qsizetype end = selection.selectionEnd();
    const qsizetype paragraphEnd = paragraph.location + paragraph.length;
    const bool meets = start < end && (start == paragraph.location || (start < paragraphEnd && end > paragraph.location));
    if (!meets)
        return withoutBreak(paragraph);
    const TextRange first = view.paragraphRange(std::min(start, paragraph.location));
    const TextRange last = view.paragraphRange(std::max(end - 1, paragraphEnd - 1));
    return withoutBreak({first.location, last.location + last.length - first.location});
}

QPointF BlockHandleView::viewportPoint(QPointF position) const
{
    return m_owner ? QPointF(m_owner->viewport()->mapFromGlobal(mapToGlobal(position))) : position;
}

void BlockHandleView::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton || !m_owner || !paragraph) {
        QWidget::mousePressEvent(event);
        return;
    }
    m_dragParagraph = paragraph;
    m_dragStart = viewportPoint(event->position());
    m_dragMoved = false;
    setCursor(Qt::ClosedHandCursor);
}

void BlockHandleView::mouseMoveEvent(QMouseEvent *event)
{
    if (!m_dragParagraph)
        return;
    const QPointF point = viewportPoint(event->position());
    if (QLineF(point, m_dragStart).length() >= kDragThreshold)
        m_dragMoved = true;
}

void BlockHandleView::mouseReleaseEvent(QMouseEvent *event)
{
    const std::optional<TextRange> grabbed = std::exchange(m_dragParagraph, std::nullopt);
    setCursor(Qt::OpenHandCursor);
    if (!grabbed || !m_owner)
        return;
    DocTextView *owner = m_owner;
    if (m_dragMoved)
        owner->moveBlocksAnnounced(dragSource(*owner, *grabbed), viewportPoint(event->position()));
    else
        owner->selectBlocks(*grabbed);
}

} // namespace pelko

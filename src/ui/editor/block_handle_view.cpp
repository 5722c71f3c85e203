#include "ui/editor/block_handle_view.h"

#include <QPainter>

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

} // namespace pelko

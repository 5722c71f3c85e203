/*
 * Arranges items in wrapping rows, with the arithmetic kept in two static functions that need no
 * widgets. measure() answers the size queries and place() gives the positions setGeometry()
 * applies; both work on the list from itemSizes(). They must break rows at the same items, or the
 * height reported for a width would not match the rows laid out in it.
 */
#include "ui/kit/flow_layout.h"

#include <QWidget>
#include <algorithm>
#include <cmath>
#include <limits>

namespace pelko {

FlowLayout::FlowLayout(QWidget *parent, qreal spacing)
    : QLayout(parent)
    , m_spacing(spacing)
{
    setContentsMargins(0, 0, 0, 0);
}

FlowLayout::~FlowLayout()
{
    // The layout owns its items: takeAt() hands each one over for deletion and returns null once
    // the list is empty, which ends the loop.
    while (QLayoutItem *item = takeAt(0))
        delete item;
}

void FlowLayout::setFlowSpacing(qreal spacing)
{
    if (m_spacing == spacing)
        return;
    m_spacing = spacing;
    invalidate();
}

// With three items of 40 by 20, a limit of 100 and spacing 8, x reaches 96 after two; 96 + 40
// passes 100, so the third wraps and the height is 20 + 8 + 20 = 48. An item at x = 0 never wraps,
// however wide, so no empty row arises. An empty list has height 0.
QSizeF FlowLayout::measure(const QList<QSizeF> &sizes, qreal limit, qreal spacing)
{
    const bool bounded = limit >= 0;
    const qreal rowLimit = bounded ? limit : std::numeric_limits<qreal>::infinity();
    qreal x = 0, rowHeight = 0, total = 0, widest = 0;
    for (const QSizeF &size : sizes) {
        // x already holds the spacing after the previous item, so the wrap test counts it.
        if (x > 0 && x + size.width() > rowLimit) {
            total += rowHeight + spacing;
            x = 0;
            rowHeight = 0;
        }
        widest = std::max(widest, x + size.width());
        x += size.width() + spacing;
        rowHeight = std::max(rowHeight, size.height());
    }
    return QSizeF(bounded ? limit : widest, total + rowHeight);
}

QList<QPointF> FlowLayout::place(const QList<QSizeF> &sizes, const QRectF &bounds, qreal spacing)
{
    QList<QPointF> origins;
    origins.reserve(sizes.size());
    qreal x = bounds.left(), y = bounds.top(), rowHeight = 0;
    for (const QSizeF &size : sizes) {
        // The same test as in measure(), shifted by the left edge. The bottom of the bounds is not
        // consulted, so rows may run past it.
        if (x > bounds.left() && x + size.width() > bounds.right()) {
            x = bounds.left();
            y += rowHeight + spacing;
            rowHeight = 0;
        }
        origins.append(QPointF(x, y));
        x += size.width() + spacing;
        rowHeight = std::max(rowHeight, size.height());
    }
    return origins;
}

void FlowLayout::addItem(QLayoutItem *item)
{
    m_items.append(item);
    invalidate();
}

QLayoutItem *FlowLayout::itemAt(int index) const
{
    // Null past the end is what Qt's own walks over a layout stop at.
    return index >= 0 && index < m_items.size() ? m_items[index] : nullptr;
}

QLayoutItem *FlowLayout::takeAt(int index)
{
    if (index < 0 || index >= m_items.size())
        return nullptr;
    QLayoutItem *item = m_items.takeAt(index);
    invalidate();
    return item;
}

QList<QSizeF> FlowLayout::itemSizes() const
{
    QList<QSizeF> sizes;
    for (QLayoutItem *item : m_items) {
        // Hidden widgets take no place.
        if (!item->isEmpty())
            sizes.append(QSizeF(item->sizeHint()));
    }
    return sizes;
}

int FlowLayout::heightForWidth(int width) const
{
    const QMargins margins = contentsMargins();
    // Held at 0 because measure() takes a negative limit as none: a width of 10 with margins of 8
    // on both sides would give -6 and be measured as one endless row.
    const QSizeF size = measure(itemSizes(), std::max(0, width - margins.left() - margins.right()), m_spacing);
    return int(std::ceil(size.height())) + margins.top() + margins.bottom();
}

QSize FlowLayout::sizeHint() const
{
    const QMargins margins = contentsMargins();
    const QSizeF size = measure(itemSizes(), -1, m_spacing);
    return QSize(int(std::ceil(size.width())), int(std::ceil(size.height()))).grownBy(margins);
}

QSize FlowLayout::minimumSize() const
{
    // Any width will do (items overflow rather than shrink); the height for it comes from heightForWidth.
    QSize size;
    for (QLayoutItem *item : m_items) {
        if (!item->isEmpty())
            size = size.expandedTo(QSize(0, item->sizeHint().height()));
    }
    return size.grownBy(contentsMargins());
}

void FlowLayout::setGeometry(const QRect &rect)
{
    // Goes first, since contentsRect() is derived from the rectangle stored here.
    QLayout::setGeometry(rect);
    const QRectF bounds = QRectF(contentsRect());
    QList<QLayoutItem *> shown;
    for (QLayoutItem *item : m_items) {
        if (!item->isEmpty())
            shown.append(item);
    }
    // Index i must mean the same item in all three lists, so the filter above and the one in
    // itemSizes() have to stay the same.
    const QList<QSizeF> sizes = itemSizes();
    const QList<QPointF> origins = place(sizes, bounds, m_spacing);
    for (qsizetype i = 0; i < shown.size(); ++i)
        shown[i]->setGeometry(QRect(origins[i].toPoint(), sizes[i].toSize()));
}

} // namespace pelko

/*
 * Lays items out in equal columns, with each row centred on its own. One static function does all
 * the arithmetic, and the size hint, the height for a width and the final placement all go through
 * it with the same item measurements, so the height a parent is promised matches the rows it gets.
 * Nothing is cached: each query measures the items again.
 */
#include "ui/settings/centered_rows.h"

#include <QWidget>
#include <algorithm>
#include <cmath>

namespace pelko {

CenteredRows::Geometry CenteredRows::arrange(int columns, qreal spacing, qreal rowSpacing,
                                             std::optional<qreal> proposedWidth, int count,
                                             const std::function<qreal(int, qreal)> &heightAt)
{
    // Zero columns would divide by zero below and keep the loop from advancing.
    columns = std::max(columns, 1);
    const qreal width = proposedWidth.value_or(kUnproposedWidth);
    Geometry geometry;
    // The gaps come off first: 540 wide with 3 columns and a spacing of 12 gives (540 - 24) / 3 =
    // 172. When the gaps alone exceed the width, items get 0 rather than a negative width.
    geometry.itemWidth = std::max<qreal>(0, (width - spacing * (columns - 1)) / columns);
    qreal y = 0;
    for (int start = 0; start < count; start += columns) {
        const int n = std::min(columns, count - start);
        qreal rowHeight = 0;
        for (int i = start; i < start + n; ++i)
            rowHeight = std::max(rowHeight, heightAt(i, geometry.itemWidth));
        const qreal rowWidth = n * geometry.itemWidth + (n - 1) * spacing;
        // A full row starts at 0. Two items of 172 in that grid make a row of 356, which starts at
        // 270 - 178 = 92 and leaves 92 on the right.
        qreal x = width / 2 - rowWidth / 2;
        for (int i = 0; i < n; ++i) {
            geometry.frames.append(QRectF(x, y, geometry.itemWidth, rowHeight));
            x += spacing + geometry.itemWidth;
        }
        y += rowHeight + rowSpacing;
    }
    // Each row added a gap below itself, so the last one is taken off; with no items there is none
    // to take, and the height is 0.
    geometry.size = QSizeF(width, count > 0 ? y - rowSpacing : 0);
    return geometry;
}

CenteredRows::CenteredRows(int columns, qreal spacing, qreal rowSpacing, QWidget *parent)
    : QLayout(parent)
    , m_columns(std::max(columns, 1))
    , m_spacing(spacing)
    , m_rowSpacing(rowSpacing)
{
    setContentsMargins(0, 0, 0, 0);
}

CenteredRows::~CenteredRows()
{
    // The layout owns its items but not the widgets they stand for, which belong to their parent
    // widget.
    qDeleteAll(m_items);
}

void CenteredRows::addItem(QLayoutItem *item)
{
    m_items.append(item);
    invalidate();
}

QLayoutItem *CenteredRows::itemAt(int index) const
{
    return index >= 0 && index < m_items.size() ? m_items.at(index) : nullptr;
}

// The caller owns the returned item. Null past the end is what ends the usual loop that calls
// takeAt(0) until nothing is left.
QLayoutItem *CenteredRows::takeAt(int index)
{
    if (index < 0 || index >= m_items.size())
        return nullptr;
    QLayoutItem *item = m_items.takeAt(index);
    invalidate();
    return item;
}

CenteredRows::Geometry CenteredRows::geometryFor(std::optional<qreal> width) const
{
    return arrange(m_columns, m_spacing, m_rowSpacing, width, int(m_items.size()), [this](int index, qreal w) {
        QLayoutItem *item = m_items.at(index);
        // An empty item, such as one whose widget is hidden, adds no height but still keeps its
        // cell in the row.
        if (item->isEmpty())
            return qreal(0);
        // Measured at the floored width because setGeometry() floors it too; a text wrapped at a
        // wider measure could need more lines than it was given room for.
        return qreal(item->hasHeightForWidth() ? item->heightForWidth(int(std::floor(w)))
                                               : item->sizeHint().height());
    });
}

QSize CenteredRows::sizeHint() const
{
    return geometryFor(std::nullopt).size.toSize();
}

QSize CenteredRows::minimumSize() const
{
    return QSize(0, 0);
}

int CenteredRows::heightForWidth(int width) const
{
    // Rounded up so that a fractional total does not cut off the last row.
    return int(std::ceil(geometryFor(qreal(width)).size.height()));
}

void CenteredRows::setGeometry(const QRect &rect)
{
    QLayout::setGeometry(rect);
    const Geometry geometry = geometryFor(qreal(rect.width()));
    for (int i = 0; i < m_items.size(); ++i) {
        // arrange() works from a corner at 0, 0, so the frames are moved to where the parent put
        // the layout.
        const QRectF frame = geometry.frames.at(i).translated(rect.topLeft());
        m_items.at(i)->setGeometry(QRect(QPoint(int(std::lround(frame.x())), int(std::lround(frame.y()))),
                                         QSize(int(std::floor(frame.width())), int(std::lround(frame.height())))));
    }
}

} // namespace pelko

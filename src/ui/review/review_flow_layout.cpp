#include "ui/review/review_flow_layout.h"

#include <cmath>

namespace pelko {

ReviewFlowLayout::ReviewFlowLayout(QWidget *parent, qreal spacing)
    : FlowLayout(parent, spacing)
{
}

QSizeF ReviewFlowLayout::sizeThatFits(const QList<QSizeF> &sizes, std::optional<qreal> proposedWidth, qreal spacing)
{
    return measure(sizes, proposedWidth.value_or(kUnproposedWidth), spacing);
}

QSize ReviewFlowLayout::sizeHint() const
{
    // The kit's layout answers with its widest line here; the review chips take the fixed width instead.
    const QSizeF size = sizeThatFits(itemSizes(), std::nullopt, flowSpacing());
    return QSize(int(std::ceil(size.width())), int(std::ceil(size.height()))).grownBy(contentsMargins());
}

} // namespace pelko

#pragma once
// The wrapping row of the review area's chips: children left to right at their preferred sizes, onto further
// lines as the width runs out, `spacing` apart on a line and between lines. A child wider than the line sits
// alone on its line and sticks out. Asked for its size without a width, it answers for a width of 320.
#include "ui/kit/flow_layout.h"

#include <QList>
#include <QSizeF>
#include <optional>

namespace pelko {

class ReviewFlowLayout : public FlowLayout
{
    Q_OBJECT
public:
    static constexpr qreal kUnproposedWidth = 320;

    explicit ReviewFlowLayout(QWidget *parent = nullptr, qreal spacing = 8);

    // Always the width laid out in (the proposed one, or kUnproposedWidth), however short the lines are.
    static QSizeF sizeThatFits(const QList<QSizeF> &sizes, std::optional<qreal> proposedWidth, qreal spacing);

    QSize sizeHint() const override;
};

} // namespace pelko

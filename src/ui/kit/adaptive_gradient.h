#pragma once
// A fill of one or more adaptive colours spread evenly along a line: one colour paints flat, more paint a linear
// gradient. Resolved in a look the way AdaptiveColor is.
#include "ui/kit/adaptive_color.h"

#include <QList>

class QBrush;
class QLinearGradient;
class QPointF;
class QRectF;

namespace pelko {

class AdaptiveGradient
{
public:
    explicit AdaptiveGradient(QList<AdaptiveColor> colors) : m_colors(std::move(colors)) {}

    const QList<AdaptiveColor> &colors() const { return m_colors; }
    bool isPlain() const { return m_colors.size() == 1; }

    QLinearGradient linearGradient(const QPointF &start, const QPointF &end, ColorScheme scheme) const;
    // A flat brush for one colour, else the gradient from `start` to `end`.
    QBrush brush(const QPointF &start, const QPointF &end, ColorScheme scheme) const;
    // Top to bottom across `rect`, in the application's current look.
    QBrush verticalBrush(const QRectF &rect) const;

    bool operator==(const AdaptiveGradient &) const = default;

private:
    QList<AdaptiveColor> m_colors;
};

} // namespace pelko

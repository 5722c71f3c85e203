/*
 * Evenly spaced colours become a Qt gradient or brush, resolved for one scheme at the moment of
 * the call.
 */
#include "ui/kit/adaptive_gradient.h"

#include "ui/kit/appearance.h"

#include <QBrush>
#include <QLinearGradient>
#include <QRectF>

namespace pelko {

QLinearGradient AdaptiveGradient::linearGradient(const QPointF &start, const QPointF &end, ColorScheme scheme) const
{
    QLinearGradient gradient(start, end);
    const qsizetype count = m_colors.size();
    for (qsizetype i = 0; i < count; ++i) {
        // Three colours land at 0, 0.5 and 1; a single one takes 0, as count - 1 would divide by
        // zero.
        const qreal at = count == 1 ? 0.0 : qreal(i) / qreal(count - 1);
        gradient.setColorAt(at, m_colors.at(i).resolved(scheme));
    }
    return gradient;
}

QBrush AdaptiveGradient::brush(const QPointF &start, const QPointF &end, ColorScheme scheme) const
{
    // A gradient without stops would be drawn by Qt from black to white, so an empty list gives a
    // brush that paints nothing.
    if (m_colors.isEmpty())
        return QBrush();
    if (isPlain())
        return QBrush(m_colors.first().resolved(scheme));
    return QBrush(linearGradient(start, end, scheme));
}

QBrush AdaptiveGradient::verticalBrush(const QRectF &rect) const
{
    return brush(rect.topLeft(), rect.bottomLeft(), Appearance::currentColorScheme());
}

} // namespace pelko

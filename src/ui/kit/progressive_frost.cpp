/*
 * Paints two gradients of the theme's surface colour over each other, both running from the
 * window's edge to clear at the far side. The stop lists carry opacity alone, and colorStops puts
 * the colour in at paint time, so a theme change needs just a repaint.
 */
#include "ui/kit/progressive_frost.h"

#include "ui/kit/appearance.h"
#include "ui/kit/theme_colors.h"

#include <QLinearGradient>
#include <QPainter>

namespace pelko {
QGradientStops colorStops(const QGradientStops &opacities, const QColor &color)
{
    QGradientStops stops;
    for (const QGradientStop &stop : opacities) {
        QColor tinted = color;
        // Multiplied, so a colour that is itself translucent stays so: alpha 0.5 at a stop of 0.4
        // gives 0.2.
        tinted.setAlphaF(float(color.alphaF() * stop.second.alphaF()));
        stops.append({stop.first, tinted});
    }
    return stops;
}

QColor opacityStop(qreal value)
{
    QColor color(0, 0, 0);
    color.setAlphaF(float(value));
    return color;
}

ProgressiveFrost::ProgressiveFrost(Edge edge, qreal strength, QWidget *parent)
    : QWidget(parent), m_edge(edge), m_strength(strength)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    repaintOnColorChange(this);
}

QRect ProgressiveFrost::frameFor(const QRect &bar) const
{
    const int reach = int(kReach);
    // A bottom bar with its top at 500 and height 40 gets a frost with its top at 482 and height
    // 58.
    return m_edge == Edge::bottom ? bar.adjusted(0, -reach, 0, 0) : bar.adjusted(0, 0, 0, reach);
}

QGradientStops ProgressiveFrost::materialStops()
{
    return {{0.0, opacityStop(kMaterialOpacity)}, {0.5, opacityStop(kMaterialOpacity * 0.85)}, {1.0, opacityStop(0)}};
}

QGradientStops ProgressiveFrost::overlayStops(qreal strength)
{
    return {{0.0, opacityStop(0.75 * strength)}, {0.5, opacityStop(0.4 * strength)}, {1.0, opacityStop(0)}};
}

void ProgressiveFrost::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const QColor surface = themeSurfaceColor().color();
    const QRectF area = rect();
    const QPointF from = m_edge == Edge::bottom ? area.bottomLeft() : area.topLeft();
    const QPointF to = m_edge == Edge::bottom ? area.topLeft() : area.bottomLeft();
    // The layers compound: at the edge, with strength 1 and an opaque surface, 0.5 and then 0.75
    // cover 1 - 0.5 × 0.25 = 0.875.
    for (const QGradientStops &stops : {materialStops(), overlayStops(m_strength)}) {
        QLinearGradient gradient(from, to);
        gradient.setStops(colorStops(stops, surface));
        painter.fillRect(area, gradient);
    }
}

} // namespace pelko

#include "ui/kit/header_frost.h"

#include "ui/kit/appearance.h"
#include "ui/kit/progressive_frost.h"
#include "ui/kit/theme_colors.h"

#include <QLinearGradient>
#include <QPainter>
#include <algorithm>

namespace pelko {

HeaderFrost::HeaderFrost(qreal solidUntil, QWidget *parent) : QWidget(parent), m_solidUntil(solidUntil)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    repaintOnColorChange(this);
}

void HeaderFrost::setSolidUntil(qreal solidUntil)
{
    if (solidUntil == m_solidUntil)
        return;
    m_solidUntil = solidUntil;
    update();
}

qreal HeaderFrost::solidFraction(qreal solidUntil)
{
    return std::clamp(solidUntil, 0.05, 1.0);
}

QGradientStops HeaderFrost::materialStops(qreal solidUntil)
{
    const qreal s = solidFraction(solidUntil);
    return {{0.0, opacityStop(kMaterialOpacity)}, {s, opacityStop(kMaterialOpacity)}, {1.0, opacityStop(0)}};
}

QGradientStops HeaderFrost::overlayStops(qreal solidUntil)
{
    const qreal s = solidFraction(solidUntil);
    return {{0.0, opacityStop(0.88)}, {s, opacityStop(0.78)}, {1.0, opacityStop(0)}};
}

void HeaderFrost::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const QColor surface = themeSurfaceColor().color();
    const QRectF area = rect();
    for (const QGradientStops &stops : {materialStops(m_solidUntil), overlayStops(m_solidUntil)}) {
        QLinearGradient gradient(area.topLeft(), area.bottomLeft());
        gradient.setStops(colorStops(stops, surface));
        painter.fillRect(area, gradient);
    }
}

} // namespace pelko

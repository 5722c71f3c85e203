#include "ui/kit/header_frost.h"

#include "ui/kit/appearance.h"
#include "ui/kit/progressive_frost.h"
#include "ui/kit/theme_colors.h"

#include <QLinearGradient>
#include <QPainter>
#include <algorithm>
#include <cmath>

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

QGradientStops HeaderFrost::solidThenClear(qreal solidUntil, qreal top, qreal atSolid)
{
    const qreal s = solidFraction(solidUntil);
    QGradientStops stops{{0.0, opacityStop(top)}, {s, opacityStop(atSolid)}};
    // Solid down to the bottom edge leaves nothing to fade. A clear stop there as well would take the solid one's
    // place, since a gradient keeps one colour per position, and the strip would fade out after all.
    if (s < 1)
        stops.append({1.0, opacityStop(0)});
    return stops;
}

QGradientStops HeaderFrost::materialStops(qreal solidUntil)
{
    return solidThenClear(solidUntil, kMaterialOpacity, kMaterialOpacity);
}

QGradientStops HeaderFrost::overlayStops(qreal solidUntil)
{
    return solidThenClear(solidUntil, 0.88, 0.78);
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

UnderToolbarEdge::UnderToolbarEdge(qreal inset, QWidget *page)
    : HeaderFrost(inset / (inset + kFade), page)
    , m_inset(inset)
{
    page->installEventFilter(this);
    follow();
}

bool UnderToolbarEdge::eventFilter(QObject *watched, QEvent *event)
{
    // A child added to the page later would otherwise lie over the band.
    if (watched == parentWidget() && (event->type() == QEvent::Resize || event->type() == QEvent::ChildAdded))
        follow();
    return HeaderFrost::eventFilter(watched, event);
}

void UnderToolbarEdge::follow()
{
    setGeometry(0, 0, parentWidget()->width(), int(std::ceil(m_inset + kFade)));
    raise();
}

} // namespace pelko

/*
 * Builds the glyph as a path at the origin, then mirrors, places and strokes it. paintEvent hands
 * its frame, side and colour to the static paint, which reads no widget state and so works with
 * another painter too.
 */
#include "ui/kit/panel_toggle_icon.h"

#include "ui/kit/accessibility_hidden.h"
#include "ui/kit/shape_paths.h"

#include <QPainter>
#include <QPen>
#include <QTransform>
#include <cmath>

namespace pelko {

QPainterPath panelToggleShape(const QRectF &rect)
{
    const qreal w = rect.width();
    const qreal h = rect.height();
    const qreal r = 0.28 * h;
    QPainterPath path = continuousRoundedRect(QRectF(rect.left(), rect.top(), 0.3 * w, h), 0.8 * r);
    const qreal openX = rect.left() + 0.44 * w;
    // A new subpath, so no line joins it to the panel. The gap runs from 0.3 w to 0.44 w; the
    // 0.085 w stroke takes half its width from either end, leaving 0.055 w clear.
    path.moveTo(openX, rect.top());
    path.lineTo(rect.right() - r, rect.top());
    path.quadTo(rect.right(), rect.top(), rect.right(), rect.top() + r);
    path.lineTo(rect.right(), rect.bottom() - r);
    path.quadTo(rect.right(), rect.bottom(), rect.right() - r, rect.bottom());
    path.lineTo(openX, rect.bottom());
    return path;
}

PanelToggleIcon::PanelToggleIcon(Side side, qreal size, QWidget *parent) : QWidget(parent), m_side(side), m_size(size)
{
    setFixedSize(sizeHint());
    setAccessibilityHidden(this, true);
}

QSize PanelToggleIcon::sizeHint() const
{
    // Size 20 gives a margin of 1.7 and a widget of 22 by 18, in which frameRect centres the 20 by
    // 16 frame at (1, 1).
    const qreal margin = kLineWidthRatio * m_size;
    return QSize(int(std::ceil(m_size + margin)), int(std::ceil(kHeightRatio * m_size + margin)));
}

void PanelToggleIcon::setColor(std::optional<QColor> color)
{
    m_color = color;
    update();
}

QRectF PanelToggleIcon::frameRect() const
{
    const QSizeF frame(m_size, kHeightRatio * m_size);
    return QRectF(QPointF((width() - frame.width()) / 2, (height() - frame.height()) / 2), frame);
}

void PanelToggleIcon::paint(QPainter &painter, const QRectF &rect, Side side, const QColor &color)
{
    QPainterPath path = panelToggleShape(QRectF(QPointF(0, 0), rect.size()));
    QTransform place = QTransform::fromTranslate(rect.left(), rect.top());
    // The left factor applies first: x becomes width - x, then the path moves to the rect. At
    // width 20 the panel goes from 0..6 to 14..20.
    if (side == Side::trailing)
        place = QTransform(-1, 0, 0, 1, rect.width(), 0) * place;
    QPen pen(color, kLineWidthRatio * rect.width(), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    pen.setMiterLimit(10);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(place.map(path));
    painter.restore();
}

void PanelToggleIcon::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    paint(painter, frameRect(), m_side, m_color.value_or(palette().color(QPalette::WindowText)));
}

} // namespace pelko

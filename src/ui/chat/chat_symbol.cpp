/*
 * Paints a named symbol about the centre of its widget. The setters skip equal values, store new
 * ones and only schedule a repaint, so several changes made before the next paint, such as a scale
 * and a colour, appear together.
 */
#include "ui/chat/chat_symbol.h"

#include "ui/kit/appearance.h"
#include "ui/kit/symbol_icon.h"

#include <QPainter>
#include <cmath>

namespace pelko {

ChatSymbol::ChatSymbol(const QString &name, qreal pointSize, const QSizeF &frame, const AdaptiveColor &color,
                       QWidget *parent)
    : QWidget(parent), m_name(name), m_pointSize(pointSize), m_frame(frame), m_color(color)
{
    // Mouse events pass to the parent, so the symbol does not take clicks from a button it labels.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    repaintOnColorChange(this);
}

void ChatSymbol::setName(const QString &name)
{
    if (name == m_name)
        return;
    m_name = name;
    update();
}

void ChatSymbol::setColor(const AdaptiveColor &color)
{
    if (color == m_color)
        return;
    m_color = color;
    update();
}

void ChatSymbol::setScale(qreal scale)
{
    if (scale == m_scale)
        return;
    m_scale = scale;
    update();
}

void ChatSymbol::setRotation(qreal degrees)
{
    if (degrees == m_rotation)
        return;
    m_rotation = degrees;
    update();
}

QSize ChatSymbol::sizeHint() const
{
    // Rounded up so that a fractional frame still fits: 25.5 by 24 asks for 26 by 24.
    return QSize(int(std::ceil(m_frame.width())), int(std::ceil(m_frame.height())));
}

void ChatSymbol::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // The origin moves to the centre before the turn and the scale, which would otherwise swing
    // the symbol around the top left corner.
    painter.translate(QRectF(rect()).center());
    painter.rotate(m_rotation);
    painter.scale(m_scale, m_scale);
    // A symbol at a point size is about as tall as a capital letter of that size, a little over the size itself.
    const qreal side = m_pointSize * 1.15;
    // The square is laid evenly around the origin: at 11.5 points the side is 13.225, from -6.6125
    // to 6.6125.
    paintSymbol(painter, QRectF(-side / 2, -side / 2, side, side), m_name,
                m_color.resolved(Appearance::currentColorScheme()));
}

} // namespace pelko

/*
 * Paints a named symbol centred in the widget and resolves its colour at each paint, so a change
 * of look needs only a repaint.
 */
#include "ui/shell/symbol_glyph.h"

#include "ui/kit/appearance.h"
#include "ui/kit/symbol_icon.h"

#include <QPainter>
#include <cmath>

namespace pelko {

SymbolGlyph::SymbolGlyph(const QString &name, qreal pointSize, const AdaptiveColor &color, QWidget *parent)
    : QWidget(parent)
    , m_name(name)
    , m_pointSize(pointSize)
    , m_color(color)
{
    // Clicks pass through to the widget underneath.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    repaintOnColorChange(this);
}

void SymbolGlyph::setName(const QString &name)
{
    if (name == m_name)
        return;
    m_name = name;
    update();
}

void SymbolGlyph::setColor(const AdaptiveColor &color)
{
    m_color = color;
    update();
}

QSize SymbolGlyph::sizeHint() const
{
    // A symbol is about as tall as the capitals of its text size.
    const int side = int(std::ceil(m_pointSize * 1.2));
    return QSize(side, side);
}

void SymbolGlyph::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Shrinks with a widget smaller than the hint but does not grow in a larger one; the spare
    // room is split evenly around it.
    const qreal side = std::min<qreal>(sizeHint().width(), std::min(width(), height()));
    const QRectF square(QPointF((width() - side) / 2, (height() - side) / 2), QSizeF(side, side));
    paintSymbol(painter, square, m_name, m_color.resolved(Appearance::currentColorScheme()));
}

} // namespace pelko

/*
 * Draws one named symbol over the whole widget and repaints it when the shared colours change.
 */
#include "ui/kit/tinted_symbol.h"

#include "ui/kit/appearance.h"
#include "ui/kit/symbol_icon.h"

#include <QPainter>
#include <cmath>

namespace pelko {

TintedSymbol::TintedSymbol(const QString &name, const AdaptiveColor &color, qreal size, QWidget *parent)
    : QWidget(parent), m_name(name), m_color(color)
{
    // Rounds up, so a size of 13.5 gets a side of 14 and the symbol is not squeezed.
    const int side = int(std::ceil(size));
    setFixedSize(side, side);
    connect(&Appearance::shared(), &Appearance::colorsChanged, this, qOverload<>(&QWidget::update));
}

void TintedSymbol::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    paintSymbol(painter, rect(), m_name, m_color.color());
}

} // namespace pelko

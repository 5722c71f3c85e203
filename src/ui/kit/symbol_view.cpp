/*
 * Shows one named symbol in a fixed square widget, asking for its colour at each paint and
 * repainting when the shared appearance signals new colours.
 */
#include "ui/kit/symbol_view.h"

#include "ui/kit/appearance.h"
#include "ui/kit/symbol_icon.h"

#include <QPainter>
#include <cmath>

namespace pelko {

SymbolView::SymbolView(const QString &name, qreal side, AdaptiveColor color, QWidget *parent)
    : QWidget(parent), m_name(name), m_color(std::move(color))
{
    // Rounded up to whole pixels: a side of 16.5 gives 17.
    setFixedSize(int(std::ceil(side)), int(std::ceil(side)));
    connect(&Appearance::shared(), &Appearance::colorsChanged, this, qOverload<>(&QWidget::update));
}

void SymbolView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    paintSymbol(painter, QRectF(rect()), m_name, m_color.color());
}

} // namespace pelko

/*
 * Paints a rounded rectangle over the widget's full bounds, calling the stored colour function at
 * each paint, so a repaint alone picks up a new theme colour.
 */
#include "ui/chat/chat_fill.h"

#include "ui/kit/appearance.h"
#include "ui/kit/shape_paths.h"

#include <QPainter>

namespace pelko {

ChatFill::ChatFill(std::function<AdaptiveColor()> color, qreal radius, QWidget *parent)
    : QWidget(parent), m_color(std::move(color)), m_radius(radius)
{
    repaintOnColorChange(this);
}

void ChatFill::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillPath(continuousRoundedRect(rect(), m_radius), m_color().color());
}

} // namespace pelko

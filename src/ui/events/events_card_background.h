#pragma once
// The background of the events page's section cards: the page's filled rounded rectangle over a soft drop shadow
// and the theme's glow. The default theme keeps its cards flat, so both shadows vanish there.
#include "ui/kit/shadow.h"

#include <QList>

class QColor;
class QPainter;
class QRectF;
class QWidget;

namespace pelko {

// The drop shadow, then the glow, for the theme in effect.
QList<Shadow> eventsCardShadows();
// Paints the shadows, then the card's fill, of the rounded rectangle `shape`.
void eventsCardBackground(QPainter &painter, const QRectF &shape, qreal cornerRadius, const QColor &fill,
                          ColorScheme scheme);
// Fills the whole of `widget` with the theme's panel fill, a continuous rounded rectangle of `cornerRadius` edged
// with a hairline: the cards of the new event sheet and of the calendar sync panel.
void paintPanelCard(QWidget *widget, qreal cornerRadius);

} // namespace pelko

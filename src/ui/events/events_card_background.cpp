/*
 * Paints rounded card backgrounds, either filled over the theme's shadow and glow or as a flat
 * panel with a hairline edge.
 */
#include "ui/events/events_card_background.h"

#include "ui/kit/shape_paths.h"
#include "ui/kit/theme_colors.h"
#include "ui/kit/theme_store.h"

#include <QColor>
#include <QPainter>
#include <QPainterPath>
#include <QPen>
#include <QRectF>
#include <QWidget>

namespace pelko {

QList<Shadow> eventsCardShadows()
{
    const ThemeStore &themes = ThemeStore::shared();
    // The default theme also returns two entries, both fully transparent with no blur or offset,
    // so the list has the same length and order for every theme.
    if (themes.current().isDefault())
        return {Shadow{AdaptiveColor::fixed(QColor(0, 0, 0, 0)), 0, {}},
                Shadow{AdaptiveColor::fixed(QColor(Qt::transparent)), 0, {}}};
    QColor drop(Qt::black);
    drop.setAlphaF(0.07f);
    return {Shadow{AdaptiveColor::fixed(drop), 12, {0, 4}}, Shadow{themes.cardGlowColor(), 7, {}}};
}

void eventsCardBackground(QPainter &painter, const QRectF &shape, qreal cornerRadius, const QColor &fill,
                          ColorScheme scheme)
{
    paintShadows(painter, shape, cornerRadius, eventsCardShadows(), scheme);
    // Saving and restoring keeps the antialiasing hint from leaking into the caller's later
    // drawing.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillPath(continuousRoundedRect(shape, cornerRadius), fill);
    painter.restore();
}

void paintPanelCard(QWidget *widget, qreal cornerRadius)
{
    QPainter painter(widget);
    painter.setRenderHint(QPainter::Antialiasing);
    // The half-point inset leaves room for the outer half of the 1-point hairline, which the
    // widget's bounds would otherwise clip.
    const QRectF shape = QRectF(widget->rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    painter.fillPath(continuousRoundedRect(shape, cornerRadius), themePanelFill().color());
    // The panel fill is close to the window background of the light look: a hairline keeps the card's edge.
    painter.strokePath(continuousRoundedRect(shape, cornerRadius), QPen(hairlineColor().color(), 1));
}

} // namespace pelko

/*
 * Supplies the shadows, card drawing and simple backgrounds that other widgets sit on, all
 * coloured from the theme. Shadows reach ShapeEffect as functions rather than finished lists, so
 * their colours can be worked out anew when it asks. The background widgets look their fills up
 * while painting and register with repaintOnColorChange(); the popup instead takes its colour
 * once, when it is made.
 */
#include "ui/kit/surfaces.h"

#include "ui/kit/appearance.h"
#include "ui/kit/shape_effect.h"
#include "ui/kit/shape_paths.h"
#include "ui/kit/theme_colors.h"
#include "ui/kit/theme_store.h"

#include <QPainter>

namespace pelko {

// There are two steps only: level 1 and anything lower share the first pair of layers, level 2 and
// anything higher the second.
QList<Shadow> elevationShadow(int level)
{
    const AdaptiveColor color = themeShadowColor();
    if (level < 2)
        return {{color.withOpacity(0.10), 1.5, {0, 1}}, {color.withOpacity(0.07), 5, {0, 3}}};
    return {{color.withOpacity(0.12), 4, {0, 4}}, {color.withOpacity(0.14), 20, {0, 20}}};
}

void elevationShadow(QWidget *widget, int level, qreal cornerRadius)
{
    // The level is captured by value, as the function is kept after this call returns.
    ShapeEffect::of(widget)->setShadows([level] { return elevationShadow(level); }, cornerRadius);
    repaintOnColorChange(widget);
}

AdaptiveColor regularMaterial()
{
    // Both colours are read from the theme at the time of the call, so ask again after a theme
    // change rather than keeping the result.
    return AdaptiveColor(themeSurfaceColor().resolved(ColorScheme::light),
                         themePanelHoverFill().resolved(ColorScheme::dark));
}

QList<Shadow> cardShadows()
{
    QList<Shadow> shadows = elevationShadow(1);
    shadows.append({ThemeStore::shared().cardGlowColor(), 6, {0, 0}});
    return shadows;
}

void paintCardBackground(QPainter &painter, const QRectF &rect, std::optional<qreal> radius,
                         std::optional<AdaptiveColor> fill)
{
    const qreal r = radius.value_or(kCardCornerRadius);
    // Read once so that fill and edge use the same scheme.
    const ColorScheme scheme = Appearance::currentColorScheme();
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillPath(continuousRoundedRect(rect, r), fill.value_or(themePanelFill()).resolved(scheme));
    // The edge lies inside the shape: a one-point line centred half a point in.
    painter.setPen(QPen(ThemeStore::shared().cardStrokeColor().resolved(scheme), 1.0));
    // Without this the painter's current brush would fill over the card. The edge's radius shrinks
    // by the same half point as its rectangle, 12 to 11.5, and stops at 0 for square corners.
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(continuousRoundedRect(rect.adjusted(0.5, 0.5, -0.5, -0.5), std::max(r - 0.5, 0.0)));
    painter.restore();
}

CardBackground::CardBackground(std::optional<qreal> radius, std::optional<AdaptiveColor> fill, QWidget *parent)
    : QWidget(parent)
    , m_radius(radius)
    , m_fill(std::move(fill))
{
    // Uses the same fallback radius as paintCardBackground(), so the shadow's outline matches the
    // painted card.
    ShapeEffect::of(this)->setShadows(cardShadows, m_radius.value_or(kCardCornerRadius));
    repaintOnColorChange(this);
}

void CardBackground::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    paintCardBackground(painter, rect(), m_radius, m_fill);
}

ThemedGlassBackground::ThemedGlassBackground(qreal cornerRadius, QWidget *parent)
    : QWidget(parent)
    , m_cornerRadius(cornerRadius)
{
    repaintOnColorChange(this);
}

void ThemedGlassBackground::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillPath(continuousRoundedRect(rect(), m_cornerRadius), themePanelFill().color());
}

GlassCapsule::GlassCapsule(QWidget *parent)
    : QWidget(parent)
{
    repaintOnColorChange(this);
}

void GlassCapsule::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillPath(capsulePath(rect()), themePanelHoverFill().color());
}

QWidget *makeSurfacePopup(QWidget *parent, const QString &objectName)
{
    auto *popup = new QWidget(parent, Qt::Popup | Qt::FramelessWindowHint);
    // The popup deletes itself once closed, so a caller that keeps the pointer needs a guarded
    // one.
    popup->setAttribute(Qt::WA_DeleteOnClose);
    popup->setObjectName(objectName);
    QPalette palette = popup->palette();
    palette.setColor(QPalette::Window, themeSurfaceColor().color());
    popup->setPalette(palette);
    // Needed for the Window colour set above to be painted at all, since nothing here draws the
    // background.
    popup->setAutoFillBackground(true);
    return popup;
}

} // namespace pelko

#pragma once
// The application's surfaces: the two-layer elevation shadow, cards, the glass background of floating controls and
// the glass capsule. This is the look of systems without the glass material: plain theme fills and shadows.
// Colours are read from the current theme each time something is painted, so a theme change shows at once.
#include "ui/kit/shadow.h"

#include <QWidget>
#include <optional>

namespace pelko {

// The two shadows of a surface at `level`: below 2 resting (cards), 2 or more floating (popups, toasts, dialogs).
QList<Shadow> elevationShadow(int level);
// Puts `widget` at `level` over what lies below it; its outline is a rounded rectangle of `cornerRadius`.
void elevationShadow(QWidget *widget, int level, qreal cornerRadius);

// The regular material of plates over a backdrop: the surface colour in the light look; in the dark one it stands
// lighter than the window, as the material does over a dark backdrop.
AdaptiveColor regularMaterial();

// A frameless popup window named `objectName`, filled with the surface colour and deleted when it closes.
QWidget *makeSurfacePopup(QWidget *parent, const QString &objectName);

// A card's radius when none is given.
inline constexpr qreal kCardCornerRadius = 14;
// The shadows of a card: elevation 1, then the theme's glow.
QList<Shadow> cardShadows();
// A card's fill and its inner edge, without the shadows (those reach past `rect`; see CardBackground).
void paintCardBackground(QPainter &painter, const QRectF &rect, std::optional<qreal> radius = std::nullopt,
                         std::optional<AdaptiveColor> fill = std::nullopt);

// A container that puts its content on a card. The edge is painted, so it never takes a click from the content.
class CardBackground : public QWidget
{
    Q_OBJECT
public:
    explicit CardBackground(QWidget *parent = nullptr) : CardBackground(std::nullopt, std::nullopt, parent) {}
    CardBackground(std::optional<qreal> radius, std::optional<AdaptiveColor> fill, QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    std::optional<qreal> m_radius;
    std::optional<AdaptiveColor> m_fill;
};

// A container on the surface of floating controls: the theme's panel fill in a rounded rectangle.
class ThemedGlassBackground : public QWidget
{
    Q_OBJECT
public:
    explicit ThemedGlassBackground(qreal cornerRadius, QWidget *parent = nullptr);
    qreal cornerRadius() const { return m_cornerRadius; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    qreal m_cornerRadius;
};

// A container on a capsule of the theme's hover fill: pickers, badges and the root view's controls.
class GlassCapsule : public QWidget
{
    Q_OBJECT
public:
    explicit GlassCapsule(QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
};

} // namespace pelko

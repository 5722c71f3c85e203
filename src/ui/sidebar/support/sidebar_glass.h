#pragma once
// The surfaces of the sidebar's small floating elements: SidebarCardGlass behind rounded cards, GlassCircle behind
// round icon buttons. Without a system glass to draw on, the card is the theme's surface at 60 % under a
// translucent panel layer standing for the frosted material, with a faint shadow; the circle is the hovered panel
// fill. Both follow the colour theme and the look.
#include "ui/kit/shadow.h"
#include "ui/kit/surfaces.h"

#include <QWidget>

namespace pelko {

class SidebarCardGlass : public QWidget
{
    Q_OBJECT
public:
    static constexpr qreal kRadius = 16;

    explicit SidebarCardGlass(QWidget *parent = nullptr);

    // Radius 1.5, one point down, 8 % of the islands' shadow colour (black in the dark look).
    static Shadow cardShadow();
    // The card's shape inside the widget, which keeps room for the shadow around it.
    QRectF cardRect() const;

protected:
    void paintEvent(QPaintEvent *event) override;
};

// The round buttons' surface: the hover-fill capsule, which a square widget makes a circle.
class GlassCircle : public GlassCapsule
{
    Q_OBJECT
public:
    using GlassCapsule::GlassCapsule;
};

} // namespace pelko

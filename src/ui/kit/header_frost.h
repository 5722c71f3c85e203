#pragma once
// The frosted strip under a side panel's header: fully frosted from the top down to `solidUntil` of its height,
// then fading out to clear at the bottom. Drawn as a translucent surface, not a blur. It takes no clicks.
#include <QGradientStops>
#include <QWidget>

namespace pelko {

class HeaderFrost : public QWidget
{
    Q_OBJECT
public:
    // How much of the surface shows through the frosted layer where it is solid.
    static constexpr qreal kMaterialOpacity = 0.72;

    explicit HeaderFrost(qreal solidUntil = 1, QWidget *parent = nullptr);

    qreal solidUntil() const { return m_solidUntil; }
    void setSolidUntil(qreal solidUntil);

    // `solidUntil` kept between 0.05 and 1.
    static qreal solidFraction(qreal solidUntil);
    // The opacity stops from the top (0) to the bottom (1).
    static QGradientStops materialStops(qreal solidUntil);
    static QGradientStops overlayStops(qreal solidUntil);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    static QGradientStops solidThenClear(qreal solidUntil, qreal top, qreal atSolid);

    qreal m_solidUntil;
};

} // namespace pelko

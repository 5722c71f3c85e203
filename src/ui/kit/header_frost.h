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

// The top edge of a page whose content scrolls under the toolbar row: a frosted band over the page's top, solid
// down to the toolbar's lower edge (`inset` from the window's top) and fading out over the kFade points below, so
// what scrolls up passes under the toolbar's title and controls instead of showing through them. It keeps the
// page's width and stays over the page's content.
class UnderToolbarEdge : public HeaderFrost
{
    Q_OBJECT
public:
    static constexpr qreal kFade = 22;

    UnderToolbarEdge(qreal inset, QWidget *page);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void follow();

    qreal m_inset;
};

} // namespace pelko

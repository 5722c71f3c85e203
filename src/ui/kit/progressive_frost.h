#pragma once
// The frosted fade behind a bar that a list scrolls under: densest at the bar's edge of the window, clear at the
// other side, reaching 18 points past the bar on that side. Drawn as a translucent surface, not a blur. It takes
// no clicks.
#include <QGradientStops>
#include <QWidget>

namespace pelko {

// `color` carried through opacity stops (the stops' alpha), for the frost pieces' fades.
QGradientStops colorStops(const QGradientStops &opacities, const QColor &color);
// A plain stop colour of opacity `value`.
QColor opacityStop(qreal value);

class ProgressiveFrost : public QWidget
{
    Q_OBJECT
public:
    enum class Edge : quint8 { top, bottom };

    static constexpr qreal kReach = 18;
    // How much of the surface shows through the thin frosted layer where it is densest.
    static constexpr qreal kMaterialOpacity = 0.5;

    ProgressiveFrost(Edge edge, qreal strength, QWidget *parent = nullptr);

    Edge edge() const { return m_edge; }
    qreal strength() const { return m_strength; }
    // Where the frost goes for a bar at `bar`: the bar's rectangle and the reach on the side away from the edge.
    QRect frameFor(const QRect &bar) const;

    // The opacity of the surface colour along the fade, from the edge (0) to the far side (1).
    static QGradientStops materialStops();
    static QGradientStops overlayStops(qreal strength);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    Edge m_edge;
    qreal m_strength;
};

} // namespace pelko

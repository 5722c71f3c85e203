#pragma once
// The glass under the live views' controls, headers and cards. There is no system glass here, so it is the look
// systems without one get: the regular material in the shape, edged with a half-point line of the primary colour
// at 8 %. Colours are read when painted, so a change of look or theme shows at once.
#include <QPainterPath>
#include <QRectF>
#include <QWidget>

class QPainter;

namespace pelko {

// The outline the glass fills: a capsule, a circle (centred in the rectangle, as wide as its shorter side) or a
// rounded rectangle with continuous corners.
struct LiveGlassShape {
    enum class Kind : quint8 { capsule, circle, roundedRect };
    Kind kind = Kind::capsule;
    qreal radius = 0;

    static LiveGlassShape capsule() { return {Kind::capsule, 0}; }
    static LiveGlassShape circle() { return {Kind::circle, 0}; }
    static LiveGlassShape roundedRect(qreal radius) { return {Kind::roundedRect, radius}; }

    QPainterPath path(const QRectF &rect) const;
    bool operator==(const LiveGlassShape &) const = default;
};

// The glass's width of edge line.
inline constexpr qreal kLiveGlassStroke = 0.5;
// The edge's opacity of the primary colour.
inline constexpr qreal kLiveGlassStrokeOpacity = 0.08;

// Paints the glass of `shape` filling `rect`: the material, then the edge inside the outline.
void paintLiveGlass(QPainter &painter, const QRectF &rect, const LiveGlassShape &shape);

// A container on glass: whatever it holds (its layout and children) sits on the glass of its shape.
class LiveGlass : public QWidget
{
    Q_OBJECT
public:
    explicit LiveGlass(const LiveGlassShape &shape, QWidget *parent = nullptr);

    const LiveGlassShape &shape() const { return m_shape; }
    void setShape(const LiveGlassShape &shape);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    LiveGlassShape m_shape;
};

} // namespace pelko

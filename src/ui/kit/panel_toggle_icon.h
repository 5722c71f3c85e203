#pragma once
// The glyph of the buttons that show or hide a side panel: a window outline with the panel drawn at one side.
#include <QColor>
#include <QPainterPath>
#include <QWidget>
#include <optional>

namespace pelko {

// The glyph's outline in `rect`: the panel as a rounded rectangle at the left edge, and the rest of the window as
// an outline left open toward the panel.
QPainterPath panelToggleShape(const QRectF &rect);

class PanelToggleIcon : public QWidget
{
    Q_OBJECT
public:
    enum class Side : quint8 { leading, trailing };

    static constexpr qreal kLineWidthRatio = 0.085;
    static constexpr qreal kHeightRatio = 0.8;

    PanelToggleIcon(Side side, qreal size, QWidget *parent = nullptr);

    Side side() const { return m_side; }
    qreal iconSize() const { return m_size; }
    // Stroked in the widget's text colour unless a colour is given.
    void setColor(std::optional<QColor> color);

    // The glyph's frame in widget coordinates. The widget reaches half a line width past it on every side, so the
    // stroke is not cut at the frame's edge.
    QRectF frameRect() const;
    // Paints the glyph into `rect` (width `size`, height 0.8 × `size`) in `color`.
    static void paint(QPainter &painter, const QRectF &rect, Side side, const QColor &color);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    Side m_side;
    qreal m_size;
    std::optional<QColor> m_color;
};

} // namespace pelko

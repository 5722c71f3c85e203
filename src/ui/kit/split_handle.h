#pragma once
// The draggable divider between two panes. A thin line (or, with a grip, a short bar shown only on hover) in a
// wider invisible strip that takes the drag; the drag reports its horizontal travel since it began.
#include <QObject>
#include <QWidget>
#include <functional>

class QVariantAnimation;

namespace pelko {

// Shows the left-right resize cursor over `widget` and reports the pointer entering and leaving it. While a drag
// holds the pointer the cursor stays, even outside the widget.
class ResizeCursor : public QObject
{
    Q_OBJECT
public:
    ResizeCursor(QWidget *widget, std::function<void(bool hovering)> onHover);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    std::function<void(bool)> m_onHover;
};

class SplitHandle : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kGripWidth = 14;
    static constexpr int kLineWidth = 9;
    static constexpr qreal kGripBarWidth = 2;
    static constexpr qreal kGripBarHeight = 36;
    static constexpr int kGripShowMs = 200;
    static constexpr int kGripHideMs = 300;
    static constexpr int kLineChangeMs = 120;

    // `onDrag` gets the horizontal travel in points since the drag began (cumulative); `onBegin` and `onEnd` come
    // once per drag, around it.
    SplitHandle(std::function<void(qreal)> onDrag, std::function<void()> onBegin = {}, std::function<void()> onEnd = {},
                bool grip = false, QWidget *parent = nullptr);

    bool grip() const { return m_grip; }
    bool isHovering() const { return m_hovering; }
    bool isDragging() const { return m_dragging; }
    void setHovering(bool hovering);

    // What is drawn now: the line's (or bar's) width and colour; a grip bar's opacity is in the colour's alpha.
    qreal lineWidth() const;
    QColor lineColor() const;
    // The drawn line or bar in widget coordinates.
    QRectF lineRect() const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    void setDragging(bool dragging);
    void syncGrip();
    void animate(QVariantAnimation *animation, qreal &amount, qreal to, int milliseconds);

    std::function<void(qreal)> m_onDrag;
    std::function<void()> m_onBegin;
    std::function<void()> m_onEnd;
    bool m_grip;
    bool m_hovering = false;
    bool m_dragging = false;
    bool m_pressed = false;
    QPointF m_pressPosition;
    // 0...1 of the hovered and dragged looks (the grip's opacity uses the first for both).
    qreal m_hoverAmount = 0;
    qreal m_dragAmount = 0;
    QVariantAnimation *m_hoverAnimation;
    QVariantAnimation *m_dragAnimation;
};

} // namespace pelko

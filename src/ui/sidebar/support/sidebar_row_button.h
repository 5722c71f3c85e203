#pragma once
// The look of every clickable sidebar row and the sidebar's own frame. A row fires its action when the mouse
// button goes down, not when it comes up; the island floats the whole column on the window's backdrop; the
// clearance keeps the column's content below the window's title band.
#include <QAbstractButton>
#include <QPointer>
#include <QWidget>

class QVariantAnimation;

namespace pelko {

class PressBounce;

// A sidebar row: the content widget laid over a rounded background that shows selection, press and hover. The
// action is `clicked`, emitted once per press in the next turn of the event loop after the button goes down;
// Space and the accessibility press action emit it too. Releasing, or dragging off first, changes nothing.
class SidebarRowButton : public QAbstractButton
{
    Q_OBJECT
public:
    static constexpr qreal kRadius = 9;
    static constexpr int kHoverMilliseconds = 120;
    static constexpr qreal kPressedScale = 0.97;
    static constexpr qreal kOvershoot = 1.02;

    explicit SidebarRowButton(QWidget *parent = nullptr);

    bool isSelected() const { return m_selected; }
    void setSelected(bool selected);
    bool isHovering() const { return m_hovering; }
    // The row's label; it takes no clicks of its own, so the whole row answers.
    void setContent(QWidget *content);
    QWidget *content() const { return m_content; }
    PressBounce *bounce() const { return m_bounce; }

    // The background now: selected tint, else the primary colour at 9 % pressed or 5 % hovered, else clear.
    QColor backgroundColor() const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    bool hitButton(const QPoint &pos) const override;

private:
    void setHovering(bool hovering);
    void setHeld(bool held);
    void fireQueued();

    bool m_selected = false;
    bool m_hovering = false;
    qreal m_hover = 0; // 0 ... 1, animated
    QPointer<QWidget> m_content;
    PressBounce *m_bounce;
    QVariantAnimation *m_hoverAnimation;
};

// The sidebar column as a floating island: content padded 8 at the leading edge and the bottom and clipped to a
// rounded rectangle of radius 18 inset 8 from the top, leading and bottom edges and reaching half a point past the
// trailing one, on the theme's surface with the islands' shadows over the backdrop. Off: the content fills it.
class SidebarIsland : public QWidget
{
    Q_OBJECT
public:
    static constexpr qreal kRadius = 18;
    static constexpr qreal kInset = 8;

    explicit SidebarIsland(QWidget *parent = nullptr);

    bool isOn() const { return m_on; }
    void setOn(bool on);
    void setContent(QWidget *content);
    QWidget *content() const { return m_content; }
    // The island's shape, in this widget's coordinates.
    QRectF islandRect() const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    class Corners;
    void relayout();

    bool m_on = true;
    QPointer<QWidget> m_content;
    Corners *m_corners;
};

// What a window's chrome takes from the top of its content.
class WindowChromeReader
{
public:
    virtual ~WindowChromeReader() = default;
    // The height of the title band over the content of `widget`'s window; negative counts as 0.
    virtual qreal titleBand(const QWidget *widget) const = 0;
    // The content's top safe-area inset.
    virtual qreal safeTop(const QWidget *widget) const = 0;
};

// Linux: the window's content never reaches under its title bar. Server-side decorations lie outside the window,
// and Qt's own client-side decorations are drawn outside the content area, so the band and the inset are 0.
class LinuxWindowChromeReader : public WindowChromeReader
{
public:
    qreal titleBand(const QWidget *) const override { return 0; }
    qreal safeTop(const QWidget *) const override { return 0; }
};

// The top padding that keeps content below the title band: the larger of `minimum` and the band less the safe
// top. Both measurements are rounded to whole points (halves away from zero) and kept only when they move by a
// point or more, so smaller changes cause no new layout.
struct TitlebarClearance {
    qreal minimum = 0;
    qreal chrome = 0;
    qreal safeTop = 0;

    qreal topPadding() const;
    // Each answers whether the stored value changed.
    bool reportChrome(qreal band);
    bool reportSafeTop(qreal inset);
    // Both measurements from `reader` for `widget`.
    bool read(const WindowChromeReader &reader, const QWidget *widget);
};

} // namespace pelko

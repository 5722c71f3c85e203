#pragma once
// The look of every clickable sidebar row and the sidebar's own frame. A row fires its action when the mouse
// button goes down, not when it comes up; the island floats the whole column on the window's backdrop; the
// clearance keeps the column's content below the window's title band.
#include "ui/kit/styled_button.h"

#include <QPointer>
#include <QWidget>

namespace pelko {

// Fills a row's rounded background with `fill`; a clear fill paints nothing.
void paintRowFill(QPainter &painter, const QRectF &rect, qreal radius, const QColor &fill);

// The style of every clickable sidebar row: a rounded background showing selection, press and hover (the hover
// fading in and out over 0.12 s), the press bounce, the whole row clickable, and the action run once per press as
// the pointer goes down, wherever it goes from there.
class SidebarRowStyle : public ButtonStyle
{
public:
    static constexpr qreal kRadius = 9;

    explicit SidebarRowStyle(bool selected = false) : m_selected(selected) {}
    bool selected() const { return m_selected; }
    void setSelected(bool selected) { m_selected = selected; }

    // The first that applies: the selected tint, the primary colour at 9 % pressed, at 5 % hovered, clear.
    QColor backgroundColor(const ButtonState &state) const;

    std::optional<TextStyle> textStyle() const override { return TextStyle{14, FontWeight::regular}; }
    std::optional<QColor> foreground(const ButtonState &) const override { return std::nullopt; }
    void paintBackground(QPainter &painter, const QRectF &rect, const ButtonState &state) const override;
    qreal pressedScale() const override { return 0.97; }
    qreal overshoot() const override { return 1.02; }
    bool tracksHover() const override { return true; }
    int hoverMilliseconds() const override { return 120; }
    bool firesOnPress() const override { return true; }

private:
    bool m_selected;
};

// A sidebar row: a styled button in the row style, its label usually a view of its own (setContent).
class SidebarRowButton : public StyledButton
{
    Q_OBJECT
public:
    explicit SidebarRowButton(QWidget *parent = nullptr);

    bool isSelected() const;
    void setSelected(bool selected);
    // The background as the row stands now.
    QColor backgroundColor() const;

private:
    // Takes `style` over.
    SidebarRowButton(SidebarRowStyle *style, QWidget *parent);

    SidebarRowStyle *m_style; // owned by the button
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

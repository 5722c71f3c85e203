#pragma once
// The application's button styles, for StyledButton. They share the press bounce and differ in text style, size
// and surface: the filled call to action, its quiet companion, the square icon button, the toolbar pills (also in
// a press-down form that acts as the pointer goes down) and the plain bounce of buttons whose label is the look.
#include "ui/kit/adaptive_color.h"
#include "ui/kit/styled_button.h"

#include <optional>

namespace pelko {

class PrimaryButtonStyle : public ButtonStyle
{
public:
    // Without a tint the theme's button gradient and on-brand text colour; with one, that fill and white text.
    explicit PrimaryButtonStyle(std::optional<AdaptiveColor> tint = std::nullopt) : m_tint(std::move(tint)) {}

    std::optional<TextStyle> textStyle() const override { return TextStyle{14, FontWeight::semibold}; }
    qreal horizontalPadding() const override { return 16; }
    std::optional<qreal> height() const override { return 36; }
    std::optional<QColor> foreground(const ButtonState &state) const override;
    void paintBackground(QPainter &painter, const QRectF &rect, const ButtonState &state) const override;
    // The surface alone fades: 0.4 when disabled, 0.8 while pressed.
    static qreal backgroundOpacity(const ButtonState &state);

private:
    std::optional<AdaptiveColor> m_tint;
};

class SecondaryButtonStyle : public ButtonStyle
{
public:
    std::optional<TextStyle> textStyle() const override { return TextStyle{14, FontWeight::medium}; }
    qreal horizontalPadding() const override { return 14; }
    std::optional<qreal> height() const override { return 36; }
    // Disabled shows only in the text, which turns secondary.
    std::optional<QColor> foreground(const ButtonState &state) const override;
    void paintBackground(QPainter &painter, const QRectF &rect, const ButtonState &state) const override;
};

class IconButtonStyle : public ButtonStyle
{
public:
    explicit IconButtonStyle(qreal size) : m_size(size) {}

    std::optional<TextStyle> textStyle() const override { return TextStyle{16, FontWeight::regular}; }
    std::optional<qreal> height() const override { return m_size; }
    std::optional<qreal> fixedWidth() const override { return m_size; }
    std::optional<QColor> foreground(const ButtonState &state) const override;
    // Clear at rest, the hover fill while hovered, the pressed fill while pressed.
    void paintBackground(QPainter &painter, const QRectF &rect, const ButtonState &state) const override;
    qreal pressedScale() const override { return 0.92; }
    qreal overshoot() const override { return 1.04; }
    bool tracksHover() const override { return true; }

private:
    qreal m_size;
};

class ToolbarPillStyle : public ButtonStyle
{
public:
    enum class Kind : quint8 { secondary, primary, neutral };

    // `circle`: a round, icon-only pill, at least 32 wide; `tint` colours the primary kind only.
    explicit ToolbarPillStyle(Kind kind = Kind::secondary, bool circle = false,
                              std::optional<AdaptiveColor> tint = std::nullopt)
        : m_kind(kind), m_circle(circle), m_tint(std::move(tint)) {}

    Kind kind() const { return m_kind; }
    bool circle() const { return m_circle; }

    std::optional<TextStyle> textStyle() const override { return TextStyle{13, FontWeight::medium}; }
    qreal horizontalPadding() const override { return m_circle ? 0 : 14; }
    std::optional<qreal> height() const override { return 32; }
    qreal minimumWidth() const override { return m_circle ? 32 : 0; }
    std::optional<QColor> foreground(const ButtonState &state) const override;
    void paintBackground(QPainter &painter, const QRectF &rect, const ButtonState &state) const override;
    qreal opacity(const ButtonState &state) const override { return state.enabled ? 1.0 : 0.5; }
    QList<Shadow> shadows() const override;
    qreal shadowCornerRadius() const override { return 16; }
    QPainterPath contentShape(const QRectF &rect) const override;
    bool tracksHover() const override { return true; }
    int hoverMilliseconds() const override { return 120; }
    int pressMilliseconds() const override { return 100; }

    // Added to every colour channel of the whole pill: darker while pressed, lighter (primary) or a touch darker
    // (the others) while hovered.
    qreal brightness(const ButtonState &state) const;

private:
    Kind m_kind;
    bool m_circle;
    std::optional<AdaptiveColor> m_tint;
};

// A toolbar pill whose action runs as soon as the pointer goes down on it, once per press.
class PressDownToolbarPillStyle : public ToolbarPillStyle
{
public:
    using ToolbarPillStyle::ToolbarPillStyle;
    bool firesOnPress() const override { return true; }
};

// A plain button: the label as it is, clickable over its whole rectangle, with the press bounce.
class PlainBounceStyle : public ButtonStyle
{
public:
    std::optional<TextStyle> textStyle() const override { return std::nullopt; }
    std::optional<QColor> foreground(const ButtonState &) const override { return std::nullopt; }
};

// A plain bouncing button that takes clicks in its circle only, not in the corners of its rectangle.
class CircleBounceStyle : public PlainBounceStyle
{
public:
    QPainterPath contentShape(const QRectF &rect) const override;
};

} // namespace pelko

#pragma once
// The round glass buttons of the toolbar: a medium label in the primary colour, a faint circle while the pointer
// is over an enabled button, the press bounce; the circle shape also sits on a glass capsule of its own, the plain
// one shares the capsule of its group (the back/forward pill).
#include "ui/kit/styled_button.h"

#include <optional>

namespace pelko {

class ToolbarGlassButtonStyle : public ButtonStyle
{
public:
    enum class Shape : quint8 { circle, plain };

    explicit ToolbarGlassButtonStyle(Shape shape = Shape::circle, std::optional<qreal> size = std::nullopt)
        : m_shape(shape), m_size(size) {}

    std::optional<TextStyle> textStyle() const override { return TextStyle{14, FontWeight::medium}; }
    std::optional<qreal> height() const override { return m_size.value_or(32); }
    std::optional<qreal> fixedWidth() const override { return m_size.value_or(m_shape == Shape::circle ? 34 : 32); }
    std::optional<QColor> foreground(const ButtonState &state) const override;
    void paintBackground(QPainter &painter, const QRectF &rect, const ButtonState &state) const override;
    QPainterPath contentShape(const QRectF &rect) const override;
    bool tracksHover() const override { return true; }

    // Whether the hover circle shows: never on a disabled button.
    static bool showsHoverCircle(const ButtonState &state) { return state.enabled && state.hovered; }

private:
    Shape m_shape;
    std::optional<qreal> m_size;
};

} // namespace pelko

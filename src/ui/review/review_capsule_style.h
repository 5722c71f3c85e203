#pragma once
// The review area's capsule buttons (the New Review Set buttons, the course chips): text of one size and weight in
// one colour, a fixed height and side padding, on a filled capsule, with the plain press bounce; dimmed while
// disabled.
#include "ui/kit/adaptive_color.h"
#include "ui/kit/button_styles.h"

namespace pelko {

class ReviewCapsuleStyle : public PlainBounceStyle
{
public:
    ReviewCapsuleStyle(TextStyle text, qreal padding, qreal height, AdaptiveColor foreground, AdaptiveColor fill)
        : m_text(text), m_padding(padding), m_height(height), m_foreground(foreground), m_fill(fill)
    {
    }

    std::optional<TextStyle> textStyle() const override { return m_text; }
    qreal horizontalPadding() const override { return m_padding; }
    std::optional<qreal> height() const override { return m_height; }
    std::optional<QColor> foreground(const ButtonState &) const override { return m_foreground.color(); }
    // A capsule that cannot be pressed (Select All with nothing to select) looks it.
    qreal opacity(const ButtonState &state) const override { return state.enabled ? 1.0 : 0.5; }
    void paintBackground(QPainter &painter, const QRectF &rect, const ButtonState &state) const override;
    QPainterPath contentShape(const QRectF &rect) const override;

    const AdaptiveColor &foregroundColor() const { return m_foreground; }
    const AdaptiveColor &fill() const { return m_fill; }

private:
    TextStyle m_text;
    qreal m_padding;
    qreal m_height;
    AdaptiveColor m_foreground;
    AdaptiveColor m_fill;
};

} // namespace pelko

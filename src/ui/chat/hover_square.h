#pragma once
// The look of the chat rows' small icon buttons: the label as it is, with the press bounce, over a faint rounded
// square that fades in while the pointer is over the button.
#include "ui/kit/button_styles.h"

namespace pelko {

class HoverSquare : public PlainBounceStyle
{
public:
    static constexpr qreal kCornerRadius = 7;
    static constexpr qreal kHoverOpacity = 0.07;

    // `disabledOpacity`: how the whole button is drawn while it is disabled.
    explicit HoverSquare(qreal disabledOpacity = 1.0) : m_disabledOpacity(disabledOpacity) {}

    bool tracksHover() const override { return true; }
    int hoverMilliseconds() const override { return 120; }
    qreal opacity(const ButtonState &state) const override { return state.enabled ? 1.0 : m_disabledOpacity; }
    void paintBackground(QPainter &painter, const QRectF &rect, const ButtonState &state) const override;

private:
    qreal m_disabledOpacity;
};

} // namespace pelko

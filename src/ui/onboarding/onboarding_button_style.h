#pragma once
// The look of the buttons of first-run and what's-new screens: a filled primary variant on the theme's brand
// colour and a plain secondary one on the regular material, both with the press bounce. The style adds no padding
// and no size; the caller frames the label. Colours are read at each paint, so a theme or look change shows at once.
#include "ui/kit/button_styles.h"
#include "ui/kit/styled_button.h"

namespace pelko {

class OnboardingButtonStyle : public ButtonStyle
{
public:
    static constexpr qreal kCornerRadius = 16;

    explicit OnboardingButtonStyle(bool filled) : m_filled(filled) {}
    bool filled() const { return m_filled; }

    std::optional<TextStyle> textStyle() const override { return TextStyle{16, FontWeight::semibold}; }
    std::optional<QColor> foreground(const ButtonState &state) const override;
    // The brand fill when filled, then the plate of OnboardingGlass; the same whether enabled or not.
    void paintBackground(QPainter &painter, const QRectF &rect, const ButtonState &state) const override;
    // The whole plate takes clicks, not only the label.
    QPainterPath contentShape(const QRectF &rect) const override;
    qreal pressedScale() const override { return 0.96; }
    qreal overshoot() const override { return 1.03; }

private:
    bool m_filled;
};

// The round symbol control of the self-playing players (pause, play, next, replay): the symbol alone, 12 points
// semibold in the secondary colour, in a circle of `size` that takes the click, with the plain press bounce.
class OnboardingCircleControlStyle : public CircleBounceStyle
{
public:
    explicit OnboardingCircleControlStyle(qreal size) : m_size(size) {}
    std::optional<TextStyle> textStyle() const override { return TextStyle{12, FontWeight::semibold}; }
    std::optional<qreal> height() const override { return m_size; }
    std::optional<qreal> fixedWidth() const override { return m_size; }
    std::optional<QColor> foreground(const ButtonState &state) const override;

private:
    qreal m_size;
};

// The plate behind an onboarding button on a desktop without the glass material: a filled button's brand fill is
// its plate, so it adds nothing; a plain one gets the regular material.
class OnboardingGlass
{
public:
    static void paint(QPainter &painter, const QRectF &rect, bool filled);
};

} // namespace pelko

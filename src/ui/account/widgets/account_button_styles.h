#pragma once
// The two button styles of the account views. AuthButtonStyle is the large full-width button of the sign-in page
// and the deletion prompts: filled in the theme's brand colour for the main action, a faint primary fill for the
// alternatives. PillButtonStyle is the short brand-coloured capsule of small secondary actions.
#include "ui/kit/button_styles.h"
#include "ui/kit/styled_button.h"

namespace pelko {

class AuthButtonStyle final : public ButtonStyle
{
public:
    static constexpr qreal kHeight = 44;
    static constexpr qreal kCornerRadius = 16;
    static constexpr qreal kOutlinedFillOpacity = 0.07;
    static constexpr qreal kDisabledOpacity = 0.55;
    // A disabled filled button keeps its white label whole on a neutral grey instead of its brand fill: the brand
    // made weaker either stayed nearly the enabled blue (and looked enabled) or, faded enough to look off, left the
    // label under 3:1. The greys keep the label over 3:1 (light 3.3:1, dark 6:1).
    static constexpr ColorPair kDisabledFill{0x8E8E93, 0x636366};

    explicit AuthButtonStyle(bool filled) : m_filled(filled) {}
    bool filled() const { return m_filled; }

    std::optional<TextStyle> textStyle() const override { return TextStyle{17, FontWeight::semibold}; }
    std::optional<qreal> height() const override { return kHeight; }
    std::optional<QColor> foreground(const ButtonState &state) const override;
    void paintBackground(QPainter &painter, const QRectF &rect, const ButtonState &state) const override;
    // Disabled dims everything together, the fill keeping its colour; a filled button dims its fill alone.
    qreal opacity(const ButtonState &state) const override
    {
        return state.enabled || m_filled ? 1.0 : kDisabledOpacity;
    }
    QPainterPath contentShape(const QRectF &rect) const override;

private:
    bool m_filled;
};

class PillButtonStyle final : public ButtonStyle
{
public:
    static constexpr qreal kHeight = 30;
    static constexpr qreal kInset = 14;
    static constexpr qreal kFillOpacity = 0.12;

    std::optional<TextStyle> textStyle() const override { return TextStyle{12.5, FontWeight::semibold}; }
    qreal horizontalPadding() const override { return kInset; }
    std::optional<qreal> height() const override { return kHeight; }
    std::optional<QColor> foreground(const ButtonState &state) const override;
    void paintBackground(QPainter &painter, const QRectF &rect, const ButtonState &state) const override;
    QPainterPath contentShape(const QRectF &rect) const override;
};

// The plain text buttons of the account views: a size and weight in the theme's brand colour, in the secondary
// text colour while disabled (the brand faded to show it off read under 2:1 on the light window), with the short
// bounce of plain buttons.
class TextLinkStyle final : public PlainBounceStyle
{
public:
    TextLinkStyle(qreal size, FontWeight weight) : m_size(size), m_weight(weight) {}
    std::optional<TextStyle> textStyle() const override { return TextStyle{m_size, m_weight}; }
    std::optional<QColor> foreground(const ButtonState &state) const override;

private:
    qreal m_size;
    FontWeight m_weight;
};

// A button in AuthButtonStyle that takes the whole width its row offers.
StyledButton *makeAuthButton(const QString &title, bool filled, QWidget *parent = nullptr);
// A button in PillButtonStyle, as wide as its label.
StyledButton *makePillButton(const QString &title, QWidget *parent = nullptr);
// A button in TextLinkStyle, repainted when the colours change.
StyledButton *makeTextLinkButton(const QString &title, qreal size, FontWeight weight, QWidget *parent = nullptr);

} // namespace pelko

#pragma once
// The Make Review buttons of the review area: on-brand text at app font 16 semibold on a brand capsule 50 points
// high; disabled, it is a grey capsule with the disabled text colour, without its shadow (the on-brand text on a
// faded brand capsule read at under 2:1). The sheet's button spans the footer, the pane's
// is at least 220 points wide and carries a brand shadow.
#include "ui/review/review_capsule_style.h"

namespace pelko {

class ReviewMakeButtonStyle : public ReviewCapsuleStyle
{
public:
    static constexpr qreal kHeight = 50;

    ReviewMakeButtonStyle(qreal padding, qreal minimumWidth, bool shadow);

    qreal minimumWidth() const override { return m_minimumWidth; }
    void paintBackground(QPainter &painter, const QRectF &rect, const ButtonState &state) const override;
    std::optional<QColor> foreground(const ButtonState &state) const override;
    // The disabled look is its own colours, not a fade.
    qreal opacity(const ButtonState &) const override { return 1.0; }
    QList<Shadow> shadows() const override;
    qreal shadowCornerRadius() const override { return kHeight / 2; }
    // The shadow is drawn only while the button is enabled.
    void setEnabledLook(bool enabled) { m_enabled = enabled; }
    bool hasShadowOn() const { return m_shadow && m_enabled; }

private:
    qreal m_minimumWidth;
    bool m_shadow;
    bool m_enabled = true;
};

} // namespace pelko

#pragma once
// The Make Review buttons of the review area: on-brand text at app font 16 semibold on a brand capsule 50 points
// high; disabled, the capsule fades to 40 % and loses its shadow. The sheet's button spans the footer, the pane's
// is at least 220 points wide and carries a brand shadow.
#include "ui/review/review_capsule_style.h"

namespace pelko {

class ReviewMakeButtonStyle : public ReviewCapsuleStyle
{
public:
    static constexpr qreal kHeight = 50;
    static constexpr qreal kDisabledFill = 0.40;

    ReviewMakeButtonStyle(qreal padding, qreal minimumWidth, bool shadow);

    qreal minimumWidth() const override { return m_minimumWidth; }
    void paintBackground(QPainter &painter, const QRectF &rect, const ButtonState &state) const override;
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

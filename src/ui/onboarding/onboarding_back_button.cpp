/*
 * Gives the shared styled button the look of a round back button: a style object supplies size,
 * text style, colours and background, and the button adds the chevron and a spoken name. Colours
 * are resolved from the current scheme whenever the style is asked for them, so no colour is
 * stored here.
 */
#include "ui/onboarding/onboarding_back_button.h"

#include "core/bilingual_text.h"
#include "ui/kit/appearance.h"
#include "ui/kit/button_styles.h"
#include "ui/kit/shape_paths.h"
#include "ui/kit/theme_colors.h"

#include <QPainter>

using namespace Qt::StringLiterals;

namespace pelko {

namespace onboarding_back_button_detail {

// The plain bounce over a circle of the themed glass background, the chevron in the secondary colour.
class BackButtonStyle : public CircleBounceStyle
{
public:
    std::optional<TextStyle> textStyle() const override { return TextStyle{15, FontWeight::semibold}; }
    std::optional<qreal> height() const override { return OnboardingBackButton::kSize; }
    std::optional<qreal> fixedWidth() const override { return OnboardingBackButton::kSize; }
    std::optional<QColor> foreground(const ButtonState &) const override
    {
        return secondaryTextColor().resolved(Appearance::currentColorScheme());
    }
    void paintBackground(QPainter &painter, const QRectF &rect, const ButtonState &) const override
    {
        painter.save();
        painter.setRenderHint(QPainter::Antialiasing);
        // Half of kSize, 18 points, as corner radius rounds the 36-point square fully.
        painter.fillPath(continuousRoundedRect(rect, OnboardingBackButton::kSize / 2),
                         themePanelFill().resolved(Appearance::currentColorScheme()));
        painter.restore();
    }
};

} // namespace onboarding_back_button_detail

// The style is handed over to the base class. The label is empty, so the accessible name is what
// tells a screen reader the button's purpose.
OnboardingBackButton::OnboardingBackButton(QWidget *parent)
    : StyledButton(std::make_unique<onboarding_back_button_detail::BackButtonStyle>(), QString(), parent)
{
    setSymbolName(u"chevron.backward"_s);
    setAccessibleName(bilingualText(u"返回"_s, u"Back"_s));
}

} // namespace pelko

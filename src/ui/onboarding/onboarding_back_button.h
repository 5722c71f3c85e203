#pragma once
// The round back button of first-run and what's-new screens: a chevron in a 36-point circle of the themed glass
// background, with the plain press bounce. It binds no key of its own; a caller that wants Escape adds it.
#include "ui/kit/styled_button.h"

namespace pelko {

class OnboardingBackButton : public StyledButton
{
    Q_OBJECT
public:
    static constexpr qreal kSize = 36;

    explicit OnboardingBackButton(QWidget *parent = nullptr);
};

} // namespace pelko

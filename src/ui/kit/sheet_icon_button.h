#pragma once
// The round icon button of sheet headers ("xmark" to close): a symbol on a small circle of the theme's hover fill,
// its text label read by accessibility only.
#include "ui/kit/styled_button.h"

#include <functional>

namespace pelko {

class SheetIconButton : public StyledButton
{
    Q_OBJECT
public:
    static constexpr qreal kDiameter = 28;

    // `label` is already in the in-app language; `action` runs on every click.
    SheetIconButton(const QString &systemName, const QString &label, std::function<void()> action,
                    QWidget *parent = nullptr);

    QString label() const { return accessibleName(); }
};

} // namespace pelko

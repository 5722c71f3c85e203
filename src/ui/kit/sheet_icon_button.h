#pragma once
// The round icon button of sheet headers: "xmark" to close a sheet, "chevron.left" to go back. A small bold symbol
// in the secondary colour on a faint circle; its label is what assistive technologies announce and is never drawn
// (no tooltip either). Tab reaches it as any other button; it defines no keyboard shortcut: a sheet that closes on
// Escape adds that itself.
#include "ui/kit/styled_button.h"

#include <functional>

namespace pelko {

class SheetIconButton : public StyledButton
{
    Q_OBJECT
public:
    static constexpr qreal kDiameter = 28;
    static constexpr qreal kSymbolSize = 12;
    // The circle's fill: the primary colour at this opacity.
    static constexpr qreal kFillOpacity = 0.06;

    // `label` is already in the in-app language; `action` runs once for every click. Some sheets draw the
    // circle larger than kDiameter.
    SheetIconButton(const QString &systemName, const QString &label, std::function<void()> action,
                    QWidget *parent = nullptr, qreal diameter = kDiameter);

    QString systemName() const { return symbolName(); }
    QString label() const { return accessibleName(); }
};

} // namespace pelko

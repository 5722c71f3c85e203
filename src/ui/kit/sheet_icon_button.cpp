#include "ui/kit/sheet_icon_button.h"

#include "ui/kit/appearance.h"
#include "ui/kit/shape_paths.h"
#include "ui/kit/theme_colors.h"

#include <QPainter>

namespace pelko {

namespace sheet_icon_button_detail {

class RoundStyle final : public ButtonStyle
{
public:
    std::optional<TextStyle> textStyle() const override { return TextStyle{11, FontWeight::bold}; }
    std::optional<qreal> height() const override { return SheetIconButton::kDiameter; }
    std::optional<qreal> fixedWidth() const override { return SheetIconButton::kDiameter; }
    std::optional<QColor> foreground(const ButtonState &) const override
    {
        return secondaryTextColor().resolved(Appearance::currentColorScheme());
    }
    void paintBackground(QPainter &painter, const QRectF &rect, const ButtonState &state) const override
    {
        const AdaptiveColor fill = state.pressed ? themePressedFill() : themePanelHoverFill();
        painter.fillPath(capsulePath(rect), fill.resolved(Appearance::currentColorScheme()));
    }
    QPainterPath contentShape(const QRectF &rect) const override { return capsulePath(rect); }
    qreal pressedScale() const override { return 0.92; }
    bool tracksHover() const override { return true; }
};

} // namespace sheet_icon_button_detail

SheetIconButton::SheetIconButton(const QString &systemName, const QString &label, std::function<void()> action,
                                 QWidget *parent)
    : StyledButton(std::make_unique<sheet_icon_button_detail::RoundStyle>(), {}, parent)
{
    setSymbolName(systemName);
    setAccessibleName(label);
    setToolTip(label);
    setFocusPolicy(Qt::NoFocus);
    connect(this, &QAbstractButton::clicked, this, [action = std::move(action)] {
        if (action)
            action();
    });
}

} // namespace pelko

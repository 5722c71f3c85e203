/*
 * Builds a round, symbol-only button by giving StyledButton a style with a fixed diameter, font,
 * colours and outline. The constructor passes the same diameter to the style and to the widget's
 * fixed size, and routes clicks to the caller's action.
 */
#include "ui/kit/sheet_icon_button.h"

#include "ui/kit/appearance.h"
#include "ui/kit/button_styles.h"
#include "ui/kit/shape_paths.h"
#include "ui/kit/theme_colors.h"

#include <QPainter>

namespace pelko {

namespace sheet_icon_button_detail {

// The plain bounce with a fixed round face: the symbol is the whole label, the circle the whole button.
class RoundStyle final : public PlainBounceStyle
{
public:
    explicit RoundStyle(qreal diameter) : m_diameter(diameter) {}
    std::optional<TextStyle> textStyle() const override
    {
        return TextStyle{SheetIconButton::kSymbolSize, FontWeight::bold};
    }
    // Height and width are the same value, which is what turns the capsule outlines below into
    // circles: 28 by 28 gives a corner radius of 14.
    std::optional<qreal> height() const override { return m_diameter; }
    std::optional<qreal> fixedWidth() const override { return m_diameter; }
    std::optional<QColor> foreground(const ButtonState &) const override
    {
        // Resolved against the current colour scheme at each call rather than stored, so the style
        // holds no colour that could go stale.
        return secondaryTextColor().resolved(Appearance::currentColorScheme());
    }
    void paintBackground(QPainter &painter, const QRectF &rect, const ButtonState &) const override
    {
        const QColor fill =
            primaryTextColor().withOpacity(SheetIconButton::kFillOpacity).resolved(Appearance::currentColorScheme());
        painter.fillPath(capsulePath(rect), fill);
    }
    // The same outline as the painted fill; change the two together.
    QPainterPath contentShape(const QRectF &rect) const override { return capsulePath(rect); }

private:
    qreal m_diameter;
};

} // namespace sheet_icon_button_detail

SheetIconButton::SheetIconButton(const QString &systemName, const QString &label, std::function<void()> action,
                                 QWidget *parent, qreal diameter)
    : StyledButton(std::make_unique<sheet_icon_button_detail::RoundStyle>(diameter), {}, parent)
{
    setSymbolName(systemName);
    setAccessibleName(label);
    setFixedSize(int(diameter), int(diameter));
    // The connection owns the action from here on. The check matters because calling an empty
    // std::function throws.
    connect(this, &QAbstractButton::clicked, this, [action = std::move(action)] {
        if (action)
            action();
    });
}

} // namespace pelko

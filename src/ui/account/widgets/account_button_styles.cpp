/*
 * Supplies the colours and shapes for the account pages' buttons, with factory functions that pair
 * each style with its size policy or repaint connection. The styles look colours up for the
 * current scheme on each call, so a repaint picks up a new appearance.
 */
#include "ui/account/widgets/account_button_styles.h"

#include "ui/kit/appearance.h"
#include "ui/kit/dynamic_color.h"
#include "ui/kit/shape_paths.h"
#include "ui/kit/theme_colors.h"

#include <QPainter>
#include <QSizePolicy>

namespace pelko {

std::optional<QColor> AuthButtonStyle::foreground(const ButtonState &) const
{
    // Stays white when the button is disabled; paintBackground() shows that state by changing the
    // fill.
    if (m_filled)
        return QColor(Qt::white);
    return primaryTextColor().resolved(Appearance::currentColorScheme());
}

void AuthButtonStyle::paintBackground(QPainter &painter, const QRectF &rect, const ButtonState &state) const
{
    const ColorScheme scheme = Appearance::currentColorScheme();
    // The colour stays adaptive until the last line, so whichever fill is chosen is resolved for
    // the same scheme. Only a filled button changes when disabled; an outlined one keeps its faint
    // tint of the text colour.
    AdaptiveColor fill = m_filled ? themeBrandColor() : primaryTextColor().withOpacity(kOutlinedFillOpacity);
    if (m_filled && !state.enabled)
        fill = dynamicColor(kDisabledFill);
    // Painting contentShape() keeps the visible shape and the clickable one identical.
    painter.fillPath(contentShape(rect), fill.resolved(scheme));
}

QPainterPath AuthButtonStyle::contentShape(const QRectF &rect) const
{
    return continuousRoundedRect(rect, kCornerRadius);
}

std::optional<QColor> TextLinkStyle::foreground(const ButtonState &state) const
{
    // Grey text is the only sign that a link is disabled, as this style sets no background here.
    if (!state.enabled)
        return secondaryTextColor().resolved(Appearance::currentColorScheme());
    return themeBrandColor().color();
}

StyledButton *makeTextLinkButton(const QString &title, qreal size, FontWeight weight, QWidget *parent)
{
    auto *button = new StyledButton(std::make_unique<TextLinkStyle>(size, weight), title, parent);
    // The button is the receiver, so the connection ends with it.
    QObject::connect(&Appearance::shared(), &Appearance::colorsChanged, button, qOverload<>(&QWidget::update));
    return button;
}

std::optional<QColor> PillButtonStyle::foreground(const ButtonState &) const
{
    return themeBrandOnItsTint(Appearance::currentColorScheme());
}

void PillButtonStyle::paintBackground(QPainter &painter, const QRectF &rect, const ButtonState &) const
{
    // A translucent brand tint, which is why the text uses the brand variant made for its own
    // tint.
    painter.fillPath(capsulePath(rect), themeBrandColor().withOpacity(kFillOpacity).resolved(Appearance::currentColorScheme()));
}

QPainterPath PillButtonStyle::contentShape(const QRectF &rect) const
{
    return capsulePath(rect);
}

StyledButton *makeAuthButton(const QString &title, bool filled, QWidget *parent)
{
    auto *button = new StyledButton(std::make_unique<AuthButtonStyle>(filled), title, parent);
    // Takes all the width its layout offers but keeps its own height.
    button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    return button;
}

StyledButton *makePillButton(const QString &title, QWidget *parent)
{
    auto *button = new StyledButton(std::make_unique<PillButtonStyle>(), title, parent);
    // Keeps the pill at its preferred size, so a layout with spare room does not stretch it.
    button->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    return button;
}

} // namespace pelko

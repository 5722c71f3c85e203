#include "ui/account/account_text.h"

#include "ui/kit/appearance.h"
#include "ui/kit/theme_colors.h"

#include <QPalette>

namespace pelko {

AccountText::AccountText(const QString &text, TextStyle style, ColorSource color, QWidget *parent)
    : QLabel(text, parent)
    , m_color(std::move(color))
{
    setWordWrap(true);
    setTextFormat(Qt::PlainText);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Minimum);
    new AppFontModifier(this, style.size, style.weight);
    applyColor();
    connect(&Appearance::shared(), &Appearance::colorsChanged, this, &AccountText::applyColor);
}

void AccountText::applyColor()
{
    QPalette palette = this->palette();
    palette.setColor(QPalette::WindowText, m_color().color());
    setPalette(palette);
}

AdaptiveColor accountSecondaryColor()
{
    return secondaryTextColor();
}

} // namespace pelko

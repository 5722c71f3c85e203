#include "ui/account/account_text.h"

#include "ui/kit/appearance.h"
#include "ui/kit/theme_colors.h"

#include <QLineEdit>
#include <QPalette>

using namespace Qt::StringLiterals;

namespace pelko {

AccountText::AccountText(const QString &text, TextStyle style, ColorSource color, QWidget *parent)
    : QLabel(text, parent)
    , m_color(std::move(color))
{
    setWordWrap(true);
    setTextFormat(Qt::PlainText);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Minimum);
    // Drawn in the colour set below, wherever it sits: inside a button a label takes the button's text role by
    // default, the palette's ButtonText (grey when disabled, dark in the light look) instead of this colour.
    setForegroundRole(QPalette::WindowText);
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

namespace account_text_detail {

void applyFieldStyle(QLineEdit *field, int padding)
{
    const QColor primary = primaryTextColor().color();
    const auto rgba = [](QColor color, qreal opacity) {
        return u"rgba(%1, %2, %3, %4)"_s.arg(color.red()).arg(color.green()).arg(color.blue()).arg(opacity);
    };
    field->setStyleSheet(u"QLineEdit { background: %1; border: 1px solid %2; border-radius: 16px; "
                         u"padding: 0 %4px; color: %3; }"_s
                             .arg(rgba(primary, 0.05), rgba(primary, 0.08), primary.name())
                             .arg(padding));
}

} // namespace account_text_detail

void styleAccountField(QLineEdit *field, int padding)
{
    account_text_detail::applyFieldStyle(field, padding);
    QObject::connect(&Appearance::shared(), &Appearance::colorsChanged, field,
                     [field, padding] { account_text_detail::applyFieldStyle(field, padding); });
}

} // namespace pelko

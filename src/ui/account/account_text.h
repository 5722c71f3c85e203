#pragma once
// Text of the account views: an app text style and a colour that is asked for afresh whenever the look or the
// theme changes (the brand colour is the current theme's), wrapping onto further lines instead of being cut.
#include "ui/kit/adaptive_color.h"
#include "ui/kit/app_font.h"

#include <QLabel>
#include <functional>

class QLineEdit;

namespace pelko {

class AccountText : public QLabel
{
    Q_OBJECT
public:
    using ColorSource = std::function<AdaptiveColor()>;

    AccountText(const QString &text, TextStyle style, ColorSource color, QWidget *parent = nullptr);

private:
    void applyColor();
    ColorSource m_color;
};

// The colour of the account views' explanations.
AdaptiveColor accountSecondaryColor();

// The text fields of the account views: a rounded field of corner radius 16 on the primary colour at 5 %, edged by
// it at 8 %, with `padding` on either side; restyled whenever the look changes.
void styleAccountField(QLineEdit *field, int padding);

} // namespace pelko

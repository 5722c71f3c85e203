#include "ui/kit/plain_text_label.h"

#include "ui/kit/appearance.h"
#include "ui/kit/text_label.h"

#include <QPalette>

namespace pelko {

TextLabel *makePlainTextLabel(const QString &text, qreal size, FontWeight weight, const AdaptiveColor &color,
                              QWidget *parent)
{
    auto *label = new TextLabel(parent);
    label->setTextInteractionFlags(Qt::NoTextInteraction);
    label->setText(text);
    // A label inside a button would otherwise draw in the button's text role, not the tint set here.
    label->setForegroundRole(QPalette::WindowText);
    new AppFontModifier(label, size, weight);
    const auto tint = [label, color] {
        QPalette palette = label->palette();
        palette.setColor(QPalette::WindowText, color.color());
        label->setPalette(palette);
    };
    tint();
    QObject::connect(&Appearance::shared(), &Appearance::colorsChanged, label, tint);
    return label;
}

} // namespace pelko

#pragma once
// A wrapping label in the shared text style and a given colour: the plain texts of the detail page's views.
#include "ui/kit/app_font.h"
#include "ui/kit/text_label.h"

#include <QColor>
#include <QLabel>

namespace pelko {

inline QLabel *detailLabel(const QString &text, qreal size, FontWeight weight, const QColor &color)
{
    auto *label = new TextLabel(text);
    label->setWordWrap(true);
    applyAppFont(label, size, weight);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, color);
    label->setPalette(palette);
    return label;
}

} // namespace pelko

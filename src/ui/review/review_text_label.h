#pragma once
// A label of the review pages: plain text (titles and names come from users, servers and models, and markup in
// them is shown as typed), in the app font at a size and weight, in an adaptive colour kept in step with the look.
#include "ui/kit/adaptive_color.h"
#include "ui/kit/app_font.h"
#include "ui/kit/text_label.h"

#include <QString>

class QWidget;

namespace pelko {

TextLabel *makeReviewTextLabel(const QString &text, qreal size, FontWeight weight, const AdaptiveColor &color,
                            QWidget *parent = nullptr);

} // namespace pelko

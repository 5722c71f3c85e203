/*
 * Forwards every argument unchanged to the kit's plain-text label factory, so review labels behave
 * exactly like its own.
 */
#include "ui/review/review_text_label.h"

#include "ui/kit/plain_text_label.h"

namespace pelko {

TextLabel *makeReviewTextLabel(const QString &text, qreal size, FontWeight weight, const AdaptiveColor &color,
                            QWidget *parent)
{
    return makePlainTextLabel(text, size, weight, color, parent);
}

} // namespace pelko

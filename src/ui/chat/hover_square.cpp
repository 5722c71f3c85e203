/*
 * Paints the background of a chat icon button as a rounded square whose strength follows the hover
 * amount.
 */
#include "ui/chat/hover_square.h"

#include "ui/kit/shape_paths.h"
#include "ui/kit/theme_colors.h"

#include <QPainter>

namespace pelko {

void HoverSquare::paintBackground(QPainter &painter, const QRectF &rect, const ButtonState &state) const
{
    if (state.hoverAmount <= 0)
        return;
    QColor fill = primaryTextColor().color();
    // Halfway through the fade the alpha is 0.035.
    fill.setAlphaF(float(kHoverOpacity * state.hoverAmount));
    painter.fillPath(continuousRoundedRect(rect, kCornerRadius), fill);
}

} // namespace pelko

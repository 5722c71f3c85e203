/*
 * Fills the button's capsule, taking its outline from contentShape so that the painted shape and
 * the reported one cannot differ.
 */
#include "ui/review/review_capsule_style.h"

#include <QPainter>
#include <QPainterPath>

namespace pelko {

void ReviewCapsuleStyle::paintBackground(QPainter &painter, const QRectF &rect, const ButtonState &) const
{
    // Keeps the antialiasing hint from leaking into whatever is painted next.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillPath(contentShape(rect), m_fill.color());
    painter.restore();
}

QPainterPath ReviewCapsuleStyle::contentShape(const QRectF &rect) const
{
    QPainterPath capsule;
    capsule.addRoundedRect(rect, rect.height() / 2, rect.height() / 2);
    return capsule;
}

} // namespace pelko

/*
 * Paints two symbols over each other, fading and scaling each about one centre before handing the
 * transformed painter to the caller's draw function.
 */
#include "ui/kit/symbol_replacement.h"

#include <QPainter>
#include <algorithm>

namespace pelko {

namespace symbol_replacement_detail {

void paintScaled(QPainter &painter, const QPointF &centre, const QString &name, qreal opacity, qreal scale,
                 const std::function<void(QPainter &, const QString &)> &draw)
{
    if (name.isEmpty() || opacity <= 0 || scale <= 0)
        return;
    painter.save();
    painter.setOpacity(painter.opacity() * std::min<qreal>(opacity, 1));
    // Moving the centre to the origin and back around the scaling keeps that point fixed.
    painter.translate(centre);
    painter.scale(scale, scale);
    painter.translate(-centre);
    draw(painter, name);
    painter.restore();
}

} // namespace symbol_replacement_detail

void paintSymbolReplacement(QPainter &painter, const QPointF &centre, const QString &replaced, const QString &current,
                            qreal progress, const std::function<void(QPainter &, const QString &)> &draw)
{
    using namespace symbol_replacement_detail;
    if (replaced.isEmpty()) {
        paintScaled(painter, centre, current, 1, 1, draw);
        return;
    }
    // The new symbol's scale alone uses the raw progress. At 0.5 both have opacity 0.5 and scale
    // 0.8; at 1.1 the old one is skipped at opacity 0 and the new one has scale 1.04.
    const qreal shown = std::clamp<qreal>(progress, 0, 1);
    paintScaled(painter, centre, replaced, 1 - shown, 1 - (1 - kReplacedSymbolScale) * shown, draw);
    paintScaled(painter, centre, current, shown, kReplacedSymbolScale + (1 - kReplacedSymbolScale) * progress, draw);
}

} // namespace pelko

#pragma once
// One symbol giving way to another in place: the old one shrinks towards 60 % of its size and fades out as the new
// one grows in from there to its full size, both about the same centre. Widgets that draw symbols paint through
// it while a replacement runs, each drawing a symbol its own way.
#include <QPointF>
#include <QString>
#include <functional>

class QPainter;

namespace pelko {

inline constexpr qreal kReplacedSymbolScale = 0.6;

// Paints `replaced` giving way to `current` at `progress` (0: the old one alone, 1: the new one alone; past 1 while
// a spring overshoots, the new one grows past its size), about `centre`, through `draw`, which paints the named
// symbol at its full size into the painter as it stands. An empty `replaced` paints `current` alone at its size.
void paintSymbolReplacement(QPainter &painter, const QPointF &centre, const QString &replaced, const QString &current,
                            qreal progress, const std::function<void(QPainter &, const QString &)> &draw);

} // namespace pelko

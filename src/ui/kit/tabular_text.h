#pragma once
// Text whose digits line up: every digit is given a cell as wide as the font's widest digit and is centred in it,
// so a running clock, a count or a time column keeps its width and its columns whatever the face's own figures
// are (Qt has no switch for a font's tabular figures). Other characters keep their natural advance.
#include <Qt>

class QFontMetricsF;
class QPainter;
class QPointF;
class QRectF;
class QSizeF;
class QString;

namespace pelko {

// The width of one digit cell: the widest of "0" to "9".
qreal tabularDigitWidth(const QFontMetricsF &metrics);
// The width `text` takes on one line with its digits in cells.
qreal tabularTextWidth(const QFontMetricsF &metrics, const QString &text);
// Draws `text` on one line from `origin` (the left end of the baseline) in the painter's font and pen; answers the
// width it took.
qreal drawTabularText(QPainter &painter, const QPointF &origin, const QString &text);
// The top-left corner a box of `size` takes inside `rect` under `alignment` (left and top unless it says otherwise).
QPointF alignedOrigin(const QRectF &rect, Qt::Alignment alignment, const QSizeF &size);
// Draws `text` on one line inside `rect`, placed by `alignment` as QPainter::drawText places a line.
void drawTabularText(QPainter &painter, const QRectF &rect, Qt::Alignment alignment, const QString &text);

} // namespace pelko

/*
 * Measures and draws single lines whose digits sit in equal cells. Both jobs go through layOut(),
 * with or without a painter, so a measured width matches what is drawn in the same font. The
 * rectangle overload measures first, places the box with alignedOrigin() and then draws from the
 * baseline.
 */
#include "ui/kit/tabular_text.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <algorithm>

namespace pelko {

namespace tabular_text_detail {

// Only ASCII digits get cells; digits of other scripts stay in the runs between them.
bool isDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

// Walks `text` as runs of non-digits (measured whole, so their kerning stays) and single digits in cells; draws
// them when given a painter. Answers the width.
qreal layOut(QPainter *painter, const QPointF &origin, const QString &text, const QFontMetricsF &metrics)
{
    const qreal digit = tabularDigitWidth(metrics);
    qreal x = origin.x();
    qsizetype runStart = 0;
    // Goes one step past the end so that a closing run is flushed too. In "a1b", index 1 emits "a"
    // and then the cell for "1", and index 3, the end, emits "b".
    for (qsizetype i = 0; i <= text.size(); ++i) {
        if (i < text.size() && !isDigit(text.at(i)))
            continue;
        if (i > runStart) {
            const QString run = text.mid(runStart, i - runStart);
            if (painter)
                painter->drawText(QPointF(x, origin.y()), run);
            x += metrics.horizontalAdvance(run);
        }
        if (i < text.size()) {
            const QString one(text.at(i));
            // Centres the digit: one 6 wide in a cell of 10 starts 2 further right.
            if (painter)
                painter->drawText(QPointF(x + (digit - metrics.horizontalAdvance(one)) / 2, origin.y()), one);
            x += digit;
        }
        runStart = i + 1;
    }
    return x - origin.x();
}

} // namespace tabular_text_detail

qreal tabularDigitWidth(const QFontMetricsF &metrics)
{
    qreal widest = 0;
    for (char16_t digit = u'0'; digit <= u'9'; ++digit)
        widest = std::max(widest, metrics.horizontalAdvance(QChar(digit)));
    return widest;
}

qreal tabularTextWidth(const QFontMetricsF &metrics, const QString &text)
{
    return tabular_text_detail::layOut(nullptr, {}, text, metrics);
}

qreal drawTabularText(QPainter &painter, const QPointF &origin, const QString &text)
{
    return tabular_text_detail::layOut(&painter, origin, text, QFontMetricsF(painter.font()));
}

QPointF alignedOrigin(const QRectF &rect, Qt::Alignment alignment, const QSizeF &size)
{
    // With a rect from 0 to 100 and a box 40 wide, x is 0 for left, 60 for right and 30 for
    // centred. A box larger than the rect sticks out of it.
    qreal x = rect.left();
    if (alignment & Qt::AlignRight)
        x = rect.right() - size.width();
    else if (alignment & Qt::AlignHCenter)
        x = rect.center().x() - size.width() / 2;
    qreal y = rect.top();
    if (alignment & Qt::AlignBottom)
        y = rect.bottom() - size.height();
    else if (alignment & Qt::AlignVCenter)
        y = rect.center().y() - size.height() / 2;
    return {x, y};
}

void drawTabularText(QPainter &painter, const QRectF &rect, Qt::Alignment alignment, const QString &text)
{
    const QFontMetricsF metrics(painter.font());
    const QPointF origin = alignedOrigin(rect, alignment, QSizeF(tabularTextWidth(metrics, text), metrics.height()));
    // The aligned point is the top of the line, while text is drawn from its baseline, one ascent
    // lower.
    tabular_text_detail::layOut(&painter, origin + QPointF(0, metrics.ascent()), text, metrics);
}

} // namespace pelko

#include "ui/kit/measured_line.h"

#include <QFontMetricsF>

namespace pelko {

qreal MeasuredLine::width(const QString &text, const QFont &font) const
{
    if (m_width < 0 || text != m_text || font != m_font) {
        m_text = text;
        m_font = font;
        m_width = QFontMetricsF(font).horizontalAdvance(text);
    }
    return m_width;
}

QString MeasuredLine::elided(const QString &text, const QFont &font, qreal room) const
{
    // Qt decides in its fixed-point 1/64ths, the room cut towards zero: the same comparison keeps the same answer.
    if (qint64(width(text, font) * 64) <= qint64(room * 64))
        return text;
    return QFontMetricsF(font).elidedText(text, Qt::ElideRight, room);
}

} // namespace pelko

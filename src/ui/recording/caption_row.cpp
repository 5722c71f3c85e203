/*
 * Draws one caption and its optional translation as wrapped text, and reports the height that text
 * needs at a given width. Measuring and painting use the same fonts, flags and gap, so
 * heightForWidth() reserves what paintEvent() draws; a change to one has to be made in the other.
 * The line, newest flag and size are set in the constructor and have no setters, so changed
 * content needs a new row.
 */
#include "ui/recording/caption_row.h"

#include "ui/kit/app_font.h"

#include <QFontMetricsF>
#include <QPainter>
#include <cmath>

namespace pelko {
namespace caption_row_detail {

constexpr int kTextFlags = Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap;

// The box is 1e6 tall so that only the width limits the wrapped text.
qreal textHeight(const QFont &font, const QString &text, int width)
{
    return QFontMetricsF(font).boundingRect(QRectF(0, 0, width, 1e6), kTextFlags, text).height();
}

void drawShadowedText(QPainter &painter, const QRectF &rect, const QString &text, const QColor &color)
{
    // The shadow goes down first, so the coloured text half a unit higher lands on top of it.
    painter.setPen(QColor(0, 0, 0, int(0.45 * 255)));
    painter.drawText(rect.translated(0, 0.5), kTextFlags, text);
    painter.setPen(color);
    painter.drawText(rect, kTextFlags, text);
}

} // namespace caption_row_detail

CaptionRow::CaptionRow(const LiveCaptionSnapshot::Line &line, bool newest, qreal size, QWidget *parent)
    : QWidget(parent), m_line(line), m_newest(newest), m_size(size)
{
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    QSizePolicy policy = sizePolicy();
    // sizePolicy() returns a copy, so the flag takes effect only once the policy is set back.
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    // The captions take no clicks: a press on them moves the panel.
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

QFont CaptionRow::textFont() const
{
    return makeAppFont(true, m_size, FontWeight::medium);
}

QFont CaptionRow::translationFont() const
{
    return makeAppFont(true, 0.9 * m_size, FontWeight::medium);
}

int CaptionRow::heightForWidth(int width) const
{
    qreal height = caption_row_detail::textHeight(textFont(), m_line.text, width);
    if (m_line.translation)
        height += 0.12 * m_size + caption_row_detail::textHeight(translationFont(), *m_line.translation, width);
    // The extra unit leaves room for the shadow's 0.5 offset, and rounding up keeps the last line
    // whole: 40.3 gives 42.
    return int(std::ceil(height + 1));
}

QSize CaptionRow::sizeHint() const
{
    const int width = parentWidget() ? parentWidget()->width() : 400;
    return QSize(width, heightForWidth(width));
}

void CaptionRow::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setFont(textFont());
    const qreal textHeight = caption_row_detail::textHeight(textFont(), m_line.text, width());
    caption_row_detail::drawShadowedText(painter, QRectF(0, 0, width(), textHeight), m_line.text,
                                         QColor::fromRgbF(1, 1, 1, m_newest ? 1.0f : 0.88f));
    if (!m_line.translation)
        return;
    painter.setFont(translationFont());
    // At size 20 the translation starts 2.4 below the text, the same gap heightForWidth() adds.
    caption_row_detail::drawShadowedText(painter, QRectF(0, textHeight + 0.12 * m_size, width(), 1e6),
                                         *m_line.translation, QColor(0xBF, 0xDA, 0xFF));
}

} // namespace pelko

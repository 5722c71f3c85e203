/*
 * Draws a single text line in one of two ways: cut with an ellipsis to the current width, or whole
 * with tabular digits. The fit chosen at construction steers the size policy, the size hints and
 * the painting alike, so the three must stay in agreement. The cut is worked out anew at each
 * paint and never stored, so a resize needs no bookkeeping.
 */
#include "ui/sidebar/support/sidebar_card_text.h"

#include "ui/kit/appearance.h"
#include "ui/kit/painted_text.h"
#include "ui/kit/tabular_text.h"

#include <QFontMetricsF>
#include <QPainter>
#include <cmath>

namespace pelko {

SidebarCardText::SidebarCardText(TextStyle style, AdaptiveColor color, Fit fit, QWidget *parent)
    : QWidget(parent)
    , m_style(style)
    , m_color(std::move(color))
    , m_fit(fit)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    // Ignored lets the layout give a cut line whatever width is left over; Fixed holds a running
    // time at its hint.
    setSizePolicy(fit == Fit::tabularWhole ? QSizePolicy::Fixed : QSizePolicy::Ignored, QSizePolicy::Fixed);
    repaintOnColorChange(this);
}

QFont SidebarCardText::font() const
{
    return appFont(m_style.size, m_style.weight);
}

void SidebarCardText::setText(const QString &text)
{
    if (text == m_text)
        return;
    // True for any change of length, shorter too: 9:59 to 10:00 asks for a new layout, 0:41 to
    // 0:42 only repaints.
    const bool wider = text.size() != m_text.size();
    m_text = text;
    setAccessibleName(text);
    if (wider || m_fit != Fit::tabularWhole)
        updateGeometry();
    update();
}

QString SidebarCardText::shownText() const
{
    if (m_fit == Fit::tabularWhole)
        return m_text;
    const QFontMetricsF metrics(font());
    return metrics.elidedText(m_text, m_fit == Fit::elideMiddle ? Qt::ElideMiddle : Qt::ElideRight, width());
}

QSize SidebarCardText::sizeHint() const
{
    const QFontMetricsF metrics(font());
    const qreal width = m_fit == Fit::tabularWhole ? tabularTextWidth(metrics, m_text)
                                                    : metrics.horizontalAdvance(m_text);
    // Rounded up with a point to spare, so 52.3 gives 54 and rounding alone cuts nothing.
    return QSize(int(std::ceil(width)) + 1, int(std::ceil(metrics.height())));
}

QSize SidebarCardText::minimumSizeHint() const
{
    if (m_fit == Fit::tabularWhole)
        return sizeHint();
    return QSize(0, sizeHint().height());
}

void SidebarCardText::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::TextAntialiasing);
    const QFont font = this->font();
    painter.setFont(font);
    painter.setPen(m_color.color());
    const QFontMetricsF metrics(font);
    // Centres the line: height 20, line height 16 and ascent 12 put the baseline at 14.
    const qreal baseline = (height() - metrics.height()) / 2 + metrics.ascent();
    if (m_fit == Fit::tabularWhole) {
        drawTabularText(painter, QPointF(0, baseline), m_text);
        return;
    }
    const QString shown = shownText();
    painter.drawText(QPointF(0, baseline), shown);
    PaintedText::noteLine(painter, QRectF(rect()), font, m_text, shown);
}

} // namespace pelko

/*
 * Draws a text in a bounded number of lines, shrinking it first and cutting it with an ellipsis
 * only at the smallest scale. Both heightForWidth() and paintEvent() go through fit(), so the
 * height a layout is told and the lines drawn come from the same wrapping. Its results are kept
 * under width and font alone: a setter that changes anything else they depend on has to call
 * forgetFits() before it asks for a new layout or a repaint.
 */
#include "ui/kit/fitted_text.h"

#include "ui/kit/appearance.h"
#include "ui/kit/tabular_text.h"
#include "ui/kit/text_label.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QPainter>
#include <QTextLayout>
#include <QTextOption>
#include <cmath>

namespace pelko {

namespace fitted_text_detail {

inline constexpr qreal kScaleStep = 0.025;
// Enough for the widths one layout pass asks about.
inline constexpr qsizetype kKeptFits = 4;

} // namespace fitted_text_detail

// At least one line, because the cut in fitAnew() keeps maxLines - 1 lines whole and builds one
// more. With the scale capped at 1 the text is never drawn larger than its style.
FittedText::FittedText(TextStyle style, AdaptiveColor color, int maxLines, qreal minimumScale, QWidget *parent)
    : QWidget(parent), m_style(style), m_color(std::move(color)), m_maxLines(std::max(1, maxLines)),
      m_minimumScale(std::clamp(minimumScale, 0.1, 1.0))
{
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    repaintOnColorChange(this);
}

void FittedText::setText(const QString &text)
{
    if (m_text == text)
        return;
    m_text = text;
    // Must come before updateGeometry(): the text is no part of the key, so a kept fit would go on
    // giving the old lines and height.
    forgetFits();
    setAccessibleName(text);
    updateGeometry();
    update();
}

void FittedText::setTabularDigits(bool on)
{
    if (m_tabularDigits == on)
        return;
    m_tabularDigits = on;
    forgetFits();
    updateGeometry();
    update();
}

void FittedText::setKeptWhole(bool on)
{
    if (m_keptWhole == on)
        return;
    m_keptWhole = on;
    // Only minimumSizeHint() reads this flag, so the kept fits and the drawn pixels stay valid.
    updateGeometry();
}

void FittedText::setExtraLineSpacing(qreal points)
{
    if (m_extraLineSpacing == points)
        return;
    m_extraLineSpacing = points;
    forgetFits();
    updateGeometry();
    update();
}

qreal FittedText::lineWidth(const QFontMetricsF &metrics, const QString &line) const
{
    return m_tabularDigits ? tabularTextWidth(metrics, line) : metrics.horizontalAdvance(line);
}

void FittedText::setColor(const AdaptiveColor &color)
{
    m_color = color;
    update();
}

QFont FittedText::fontAt(qreal scale) const
{
    return appFont(m_style.size * scale, m_style.weight);
}

FittedText::Fit FittedText::fit(qreal width) const
{
    const QFont font = fontAt(1);
    // The font is compared too, so a fit made under another application font no longer matches.
    // When the list is full the oldest entry goes, however recently it was used.
    for (const KeptFit &kept : std::as_const(m_keptFits)) {
        if (kept.width == width && kept.font == font)
            return kept.fit;
    }
    const Fit made = fitAnew(width);
    if (m_keptFits.size() >= fitted_text_detail::kKeptFits)
        m_keptFits.removeFirst();
    m_keptFits.append({width, font, made});
    return made;
}

void FittedText::forgetFits()
{
    m_keptFits.clear();
}

FittedText::Fit FittedText::fitAnew(qreal width) const
{
    using namespace fitted_text_detail;
    Fit result;
    if (width <= 0)
        width = 1;
    // The scale falls by 0.025 a round and is held at the minimum, which is thus always tried
    // itself. With a minimum of 0.96 the rounds use 1, 0.975 and 0.96 (0.95 raised); the last one
    // returns whether or not the text fits, which ends the loop.
    for (qreal scale = 1;; scale -= kScaleStep) {
        const qreal used = std::max(scale, m_minimumScale);
        const QFont font = fontAt(used);
        QStringList lines = wrappedLines(m_text, font, width);
        result.scale = used;
        result.lineHeight = QFontMetricsF(font).lineSpacing();
        result.lineGap = m_extraLineSpacing;
        if (lines.size() <= m_maxLines) {
            result.lines = lines;
            return result;
        }
        if (used <= m_minimumScale) {
            // The last line that shows takes the rest of the text and ends in an ellipsis.
            const QStringList kept = lines.mid(0, m_maxLines - 1);
            const QString rest = lines.mid(m_maxLines - 1).join(u' ');
            const QFontMetricsF metrics(font);
            QString last = metrics.elidedText(rest, Qt::ElideRight, width);
            // Short lines cut at line breaks fit without eliding, yet the text goes on.
            if (last == rest)
                last = metrics.elidedText(rest + QChar(0x2026), Qt::ElideRight, width);
            result.lines = kept;
            result.lines << last;
            result.truncated = true;
            return result;
        }
    }
}

int FittedText::heightForWidth(int width) const
{
    return int(std::ceil(fit(width).height()));
}

QSize FittedText::sizeHint() const
{
    // The first paragraph unwrapped at full size, one line high; the height for a narrower width
    // comes from heightForWidth().
    const QFontMetricsF metrics(fontAt(1));
    const qreal natural = lineWidth(metrics, m_text.section(u'\n', 0, 0));
    return QSize(int(std::ceil(natural)), int(std::ceil(metrics.lineSpacing())));
}

QSize FittedText::minimumSizeHint() const
{
    if (!m_keptWhole)
        return QSize(0, sizeHint().height());
    const QFontMetricsF metrics(fontAt(m_minimumScale));
    // A pixel more than the advance: the fit's wrapping measures the same line at the same width as one that fits.
    return QSize(int(std::ceil(lineWidth(metrics, m_text.section(u'\n', 0, 0)))) + 1, sizeHint().height());
}

void FittedText::paintEvent(QPaintEvent *)
{
    const Fit fitted = fit(width());
    QPainter painter(this);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setFont(fontAt(fitted.scale));
    painter.setPen(m_color.color());
    const QFontMetricsF metrics(painter.font());
    // Centres the font's height in its line. With ascent 12, height 15 and line height 17 the
    // first baseline is at 13; a gap of 2 puts the next at 32.
    qreal y = metrics.ascent() + (fitted.lineHeight - metrics.height()) / 2;
    const bool rightToLeft = layoutDirection() == Qt::RightToLeft;
    for (const QString &line : fitted.lines) {
        const qreal x = rightToLeft ? width() - lineWidth(metrics, line) : 0;
        if (m_tabularDigits)
            drawTabularText(painter, QPointF(x, y), line);
        else
            painter.drawText(QPointF(x, y), line);
        y += fitted.lineHeight + fitted.lineGap;
    }
}

void FittedText::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange) {
        forgetFits();
        updateGeometry();
    }
}

} // namespace pelko

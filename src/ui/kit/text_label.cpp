#include "ui/kit/text_label.h"

#include "platform/reduce_motion.h"
#include "ui/kit/spring.h"
#include "ui/kit/tabular_text.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QStyle>
#include <QTextLayout>
#include <QTextOption>
#include <algorithm>
#include <cmath>

namespace pelko {

QStringList wrappedLines(const QString &text, const QFont &font, qreal width)
{
    QStringList lines;
    for (const QString &paragraph : text.split(u'\n')) {
        const qsizetype before = lines.size();
        QTextLayout layout(paragraph, font);
        QTextOption option;
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        layout.setTextOption(option);
        layout.beginLayout();
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            line.setLineWidth(width);
            lines << paragraph.mid(line.textStart(), line.textLength());
        }
        layout.endLayout();
        // An empty paragraph is one empty line; the layout makes that line itself.
        if (lines.size() == before)
            lines << QString();
    }
    return lines;
}

TextLabel::TextLabel(QWidget *parent) : QLabel(parent)
{
    setTextFormat(Qt::PlainText);
}

void TextLabel::setTabularDigits(bool on)
{
    if (m_tabularDigits == on)
        return;
    m_tabularDigits = on;
    updateGeometry();
    update();
}

void TextLabel::setExtraLineSpacing(qreal points)
{
    points = std::max<qreal>(0, points);
    if (m_extraLineSpacing == points)
        return;
    m_extraLineSpacing = points;
    updateGeometry();
    update();
}

void TextLabel::rollText(const QString &text)
{
    const QString before = this->text();
    if (text == before)
        return;
    const bool rolls = m_tabularDigits && textFormat() == Qt::PlainText && !wordWrap() && !before.isEmpty() &&
                       !before.contains(u'\n') && !text.contains(u'\n') && isVisible() &&
                       !ReduceMotion::shared().isOn();
    setText(text);
    if (!rolls) {
        if (m_roll)
            m_roll->stop();
        m_rolledFrom.clear();
        m_rollProgress = 1;
        return;
    }
    if (!m_roll) {
        m_roll = new SpringAnimation(this);
        m_roll->setSpring(standardSpring());
        connect(m_roll, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
            m_rollProgress = value.toReal();
            update();
        });
        connect(m_roll, &QAbstractAnimation::finished, this, [this] {
            m_rolledFrom.clear();
            m_rollProgress = 1;
            update();
        });
    }
    m_rolledFrom = before;
    m_rollProgress = 0;
    m_roll->animate(0.0, 1.0);
}

void TextLabel::paintRoll(QPainter &painter, const QPointF &baseline, const QString &line)
{
    // What the two texts share at their start and at their end stays; the part between rolls (a count going from
    // 9 to 10 rolls only its number).
    const QString &old = m_rolledFrom;
    qsizetype prefix = 0;
    while (prefix < line.size() && prefix < old.size() && line.at(prefix) == old.at(prefix))
        ++prefix;
    qsizetype suffix = 0;
    while (suffix < line.size() - prefix && suffix < old.size() - prefix &&
           line.at(line.size() - 1 - suffix) == old.at(old.size() - 1 - suffix))
        ++suffix;
    const QFontMetricsF metrics(font());
    const qreal distance = lineDistance();
    const qreal progress = std::clamp(m_rollProgress, 0.0, 1.0);
    const qreal opacity = painter.opacity();
    // The shared start and end are drawn as runs, as the still text draws them; the changed middle rolls.
    const auto paintText = [&](const QString &text, qreal shift, qreal alpha, bool withShared) {
        const QString start = text.left(prefix);
        const QString middle = text.mid(prefix, text.size() - prefix - suffix);
        const qreal middleX = baseline.x() + tabularTextWidth(metrics, start);
        if (withShared) {
            painter.setOpacity(opacity);
            drawTabularText(painter, baseline, start);
            drawTabularText(painter, QPointF(middleX + tabularTextWidth(metrics, middle), baseline.y()),
                            text.right(suffix));
        }
        painter.setOpacity(opacity * alpha);
        drawTabularText(painter, QPointF(middleX, baseline.y() + shift), middle);
    };
    // The new text: its shared parts in place, the changed part coming up from below.
    paintText(line, (1 - m_rollProgress) * distance, progress, true);
    // The old text's changed part leaving upwards.
    paintText(old, -m_rollProgress * distance, 1 - progress, false);
    painter.setOpacity(opacity);
}

bool TextLabel::drawsItself() const
{
    return (m_tabularDigits || m_extraLineSpacing > 0) && textFormat() == Qt::PlainText;
}

qreal TextLabel::lineDistance() const
{
    // QLabel's own lines lie a whole number of pixels apart, the font's line distance rounded up; so do these,
    // so the spacing is all the option changes.
    return std::ceil(QFontMetricsF(font()).lineSpacing());
}

QMargins TextLabel::frameMargins() const
{
    const int m = margin();
    return contentsMargins() + QMargins(m, m, m, m);
}

QStringList TextLabel::lines(qreal width) const
{
    if (!wordWrap())
        return text().split(u'\n');
    return wrappedLines(text(), font(), std::max<qreal>(1, width));
}

qreal TextLabel::lineWidth(const QFontMetricsF &metrics, const QString &line) const
{
    // Spaces at a wrapped line's end take no room on screen.
    QString shown = line;
    while (shown.endsWith(u' '))
        shown.chop(1);
    return m_tabularDigits ? tabularTextWidth(metrics, shown) : metrics.horizontalAdvance(shown);
}

QSizeF TextLabel::textSize(qreal width) const
{
    const QFontMetricsF metrics(font());
    const QStringList shown = lines(width);
    qreal widest = 0;
    for (const QString &line : shown)
        widest = std::max(widest, lineWidth(metrics, line));
    const qreal count = qreal(shown.size());
    return {widest, count * lineDistance() + std::max<qreal>(0, count - 1) * m_extraLineSpacing};
}

QSize TextLabel::sizeHint() const
{
    if (!drawsItself())
        return QLabel::sizeHint();
    const QMargins margins = frameMargins();
    if (wordWrap()) {
        int width = QLabel::sizeHint().width();
        if (m_tabularDigits) {
            // A text QLabel would keep on one line asks for its width with the digits in cells.
            const QFontMetricsF metrics(font());
            qreal plain = 0;
            qreal tabular = 0;
            for (const QString &line : text().split(u'\n')) {
                plain = std::max(plain, metrics.horizontalAdvance(line));
                tabular = std::max(tabular, lineWidth(metrics, line));
            }
            if (plain <= width - margins.left() - margins.right())
                width = int(std::ceil(tabular)) + margins.left() + margins.right();
        }
        return {width, heightForWidth(width)};
    }
    const QSizeF text = textSize(0);
    return {int(std::ceil(text.width())) + margins.left() + margins.right(),
            int(std::ceil(text.height())) + margins.top() + margins.bottom()};
}

QSize TextLabel::minimumSizeHint() const
{
    if (!drawsItself())
        return QLabel::minimumSizeHint();
    if (!wordWrap())
        return sizeHint();
    // As QLabel: the narrowest word's width, and the height of the text on as few lines as it can take.
    return {QLabel::minimumSizeHint().width(), std::min(heightForWidth(QWIDGETSIZE_MAX), sizeHint().height())};
}

int TextLabel::heightForWidth(int width) const
{
    if (!drawsItself())
        return QLabel::heightForWidth(width);
    const QMargins margins = frameMargins();
    const qreal inner = wordWrap() ? qreal(width - margins.left() - margins.right()) : 0;
    return int(std::ceil(textSize(inner).height())) + margins.top() + margins.bottom();
}

void TextLabel::paintEvent(QPaintEvent *event)
{
    if (!drawsItself()) {
        QLabel::paintEvent(event);
        return;
    }
    QPainter painter(this);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setFont(font());
    painter.setPen(palette().color(foregroundRole()));
    const QRectF area = QRectF(contentsRect()).marginsRemoved(QMarginsF(margin(), margin(), margin(), margin()));
    const Qt::Alignment alignment = QStyle::visualAlignment(layoutDirection(), this->alignment());
    const QFontMetricsF metrics(font());
    const QStringList shown = lines(area.width());
    const qreal height = textSize(area.width()).height();
    qreal y = alignedOrigin(area, alignment, {0, height}).y();
    for (const QString &line : shown) {
        const qreal x = alignedOrigin(area, alignment, {lineWidth(metrics, line), 0}).x();
        const QPointF baseline(x, y + metrics.ascent() + (lineDistance() - metrics.height()) / 2);
        if (m_tabularDigits && !m_rolledFrom.isEmpty() && shown.size() == 1)
            paintRoll(painter, baseline, line);
        else if (m_tabularDigits)
            drawTabularText(painter, baseline, line);
        else
            painter.drawText(baseline, line);
        y += lineDistance() + m_extraLineSpacing;
    }
}

} // namespace pelko

/*
 * Extends QLabel with its own measuring and painting, used once tabular digits, extra line spacing
 * or a first fade call for it. drawsItself() makes that choice for the size hints,
 * heightForWidth() and paintEvent() alike, so the room asked for matches what is painted. Lines
 * come from lines(), their extent from textSize(), and paintLines() places them by the same
 * measures. rollText() and fadeText() set the new text at once and keep the old one only for the
 * animation.
 */
#include "ui/kit/text_label.h"

#include "platform/reduce_motion.h"
#include "ui/kit/spring.h"
#include "ui/kit/tabular_text.h"
#include "ui/kit/text_roll.h"

#include <QFontMetricsF>
#include <QImage>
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
            // The width has to be set before the next createLine(), as it decides where this line
            // ends and the next begins.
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
    // The other constructor delegates here, so the format is set before its text is.
    setTextFormat(Qt::PlainText);
}

TextLabel::TextLabel(const QString &text, QWidget *parent) : TextLabel(parent)
{
    setText(text);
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
    // Negative values count as 0, so lines are never pushed closer than the font's own distance.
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
    const bool oneLine = m_tabularDigits && textFormat() == Qt::PlainText && !wordWrap() && !before.contains(u'\n') &&
                         !text.contains(u'\n');
    setText(text);
    if (!m_roll)
        m_roll = new TextRoll(this);
    // Called with an empty text when the change can't roll, which ends a roll still under way from
    // an earlier change.
    m_roll->start(oneLine ? before : QString());
}

void TextLabel::fadeText(const QString &text, const QEasingCurve &curve, int milliseconds)
{
    const QString before = this->text();
    if (text == before)
        return;
    const bool fades = textFormat() == Qt::PlainText && isVisible() && !ReduceMotion::shared().isOn();
    // From the first fade on drawsItself() holds for plain text, so the size hints may change and
    // the layout is told. The flag is never cleared again.
    if (fades && !m_hasFaded) {
        m_hasFaded = true;
        updateGeometry();
    }
    setText(text);
    if (!fades) {
        // Stopping an animation by hand does not emit finished, so the state its handler would
        // reset is reset here.
        if (m_fade)
            m_fade->stop();
        m_fadedFrom.clear();
        m_fadeProgress = 1;
        return;
    }
    if (!m_fade) {
        m_fade = new SpringAnimation(this);
        connect(m_fade, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
            m_fadeProgress = value.toReal();
            update();
        });
        connect(m_fade, &QAbstractAnimation::finished, this, [this] {
            m_fadedFrom.clear();
            m_fadeProgress = 1;
            update();
        });
    }
    // A fade under way gives way to the new one from the text it was heading for.
    m_fadedFrom = before;
    m_fadeProgress = 0;
    m_fade->setTimingCurve(curve, Milliseconds(milliseconds));
    m_fade->animate(0.0, 1.0);
}

QString TextLabel::rolledFrom() const
{
    return m_roll ? m_roll->from() : QString();
}

qreal TextLabel::rollProgress() const
{
    // A label that has never rolled counts as finished, the same value a completed roll leaves.
    return m_roll ? m_roll->progress() : 1;
}

// Rich text is left to QLabel whatever the options, since the code here splits and draws the text
// as plain characters.
bool TextLabel::drawsItself() const
{
    return (m_tabularDigits || m_extraLineSpacing > 0 || m_hasFaded) && textFormat() == Qt::PlainText;
}

qreal TextLabel::lineDistance() const
{
    // QLabel's own lines lie a whole number of pixels apart, the font's line distance rounded up; so do these,
    // so the spacing is all the option changes.
    return std::ceil(QFontMetricsF(font()).lineSpacing());
}

// Adds up the same insets that paintEvent() takes off the widget; if the two differed, the text
// would not fit the size asked for.
QMargins TextLabel::frameMargins() const
{
    const int m = margin();
    return contentsMargins() + QMargins(m, m, m, m);
}

QStringList TextLabel::lines(const QString &text, qreal width) const
{
    if (!wordWrap())
        return text.split(u'\n');
    // The width can reach 0 or less when the margins use up the label, so at least 1 is handed to
    // the layout.
    return wrappedLines(text, font(), std::max<qreal>(1, width));
}

qreal TextLabel::lineWidth(const QFontMetricsF &metrics, const QString &line) const
{
    // Spaces at a wrapped line's end take no room on screen.
    QString shown = line;
    while (shown.endsWith(u' '))
        shown.chop(1);
    return m_tabularDigits ? tabularTextWidth(metrics, shown) : metrics.horizontalAdvance(shown);
}

QSizeF TextLabel::textSize(const QString &text, qreal width) const
{
    const QFontMetricsF metrics(font());
    const QStringList shown = lines(text, width);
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
            // Example: QLabel asks for 100 with margins of 5 on each side, and the longest line is
            // 90 wide plainly but 96 in cells. As 90 fits the inner 90, the width becomes 96 + 10
            // = 106; otherwise the text would wrap for the sake of its cells.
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
    // Without word wrap lines() ignores the width, so 0 will do.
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
    const QRectF area = QRectF(contentsRect()).marginsRemoved(QMarginsF(margin(), margin(), margin(), margin()));
    if (m_fadedFrom.isEmpty()) {
        paintLines(painter, text(), area, true);
        return;
    }
    // Both texts go into one picture, added to each other: a pixel the two share adds up to itself, so only what
    // differs is seen to fade.
    const qreal ratio = devicePixelRatioF();
    // Sized in device pixels to stay sharp: a label of 100 by 20 at a ratio of 2 gets a picture of
    // 200 by 40, still painted in label coordinates.
    QImage picture((QSizeF(size()) * ratio).toSize(), QImage::Format_ARGB32_Premultiplied);
    picture.setDevicePixelRatio(ratio);
    picture.fill(Qt::transparent);
    {
        // The inner scope ends this painter before the picture is drawn onto the label.
        QPainter mixing(&picture);
        // The curve may run outside 0 to 1, but the two opacities have to add up to 1: at 0.3 a
        // shared pixel gets 0.7 + 0.3.
        const qreal progress = std::clamp(m_fadeProgress, 0.0, 1.0);
        mixing.setOpacity(1 - progress);
        paintLines(mixing, m_fadedFrom, area, false);
        mixing.setCompositionMode(QPainter::CompositionMode_Plus);
        mixing.setOpacity(progress);
        paintLines(mixing, text(), area, false);
    }
    painter.drawImage(QPointF(0, 0), picture);
}

void TextLabel::paintLines(QPainter &painter, const QString &text, const QRectF &area, bool rolls)
{
    painter.setRenderHint(QPainter::TextAntialiasing);
    // Font and pen are set here because the painter may belong to the fade picture, which does not
    // take them from the label.
    painter.setFont(font());
    painter.setPen(palette().color(foregroundRole()));
    // Swaps left and right for a right-to-left layout, so alignedOrigin() gets the side really
    // meant.
    const Qt::Alignment alignment = QStyle::visualAlignment(layoutDirection(), this->alignment());
    const QFontMetricsF metrics(font());
    const QStringList shown = lines(text, area.width());
    const qreal height = textSize(text, area.width()).height();
    // The block is placed vertically as a whole, then each line horizontally by its own width; the
    // unused dimension is passed as 0.
    qreal y = alignedOrigin(area, alignment, {0, height}).y();
    for (const QString &line : shown) {
        const qreal x = alignedOrigin(area, alignment, {lineWidth(metrics, line), 0}).x();
        // Centres the font's height in the line distance: with 15 and 13 the baseline moves down
        // by 1.
        const QPointF baseline(x, y + metrics.ascent() + (lineDistance() - metrics.height()) / 2);
        // A text with several lines is drawn still, as the roll holds just one old line to compare
        // with. During a fade the caller passes false, so neither text rolls.
        if (rolls && m_tabularDigits && m_roll && m_roll->isRolling() && shown.size() == 1)
            m_roll->paint(painter, baseline, line, lineDistance());
        else if (m_tabularDigits)
            drawTabularText(painter, baseline, line);
        else
            painter.drawText(baseline, line);
        y += lineDistance() + m_extraLineSpacing;
    }
}

} // namespace pelko

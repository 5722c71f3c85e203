#include "ui/homepage/card_text.h"

#include "core/start_up_workers.h"
#include "ui/kit/appearance.h"
#include "ui/kit/painted_text.h"
#include "ui/kit/theme_colors.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QMutex>
#include <QMutexLocker>
#include <QPainter>
#include <QTextLayout>
#include <QTextOption>
#include <algorithm>
#include <atomic>
#include <cmath>
#include <future>
#include <limits>
#include <memory>
#include <optional>
#include <vector>

using namespace Qt::StringLiterals;

namespace pelko {

namespace card_text_detail {

// Lays `text` out at `width`, `spacing` apart, stopping after `maxLines`; the height of the lines made.
qreal wrap(QTextLayout &layout, qreal width, int maxLines, qreal spacing)
{
    QTextOption option;
    option.setWrapMode(maxLines == 1 ? QTextOption::NoWrap : QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.setCacheEnabled(true);
    layout.beginLayout();
    qreal y = 0;
    for (int made = 0; made < maxLines; ++made) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        line.setLineWidth(width);
        line.setPosition(QPointF(0, y));
        y += line.height() + spacing;
    }
    layout.endLayout();
    return layout.lineCount() > 0 ? y - spacing : 0;
}

} // namespace card_text_detail

CardText::CardText(TextStyle style, AdaptiveColor color, int maxLines, qreal lineSpacing, QWidget *parent)
    : QWidget(parent)
    , m_style(style)
    , m_color(std::move(color))
    , m_maxLines(std::max(1, maxLines))
    , m_lineSpacing(lineSpacing)
{
    applyAppFont(this, style.size, style.weight);
    repaintOnColorChange(this);
}

CardText::~CardText() = default;

void CardText::setText(const QString &text, const QList<HighlightRange> &marks)
{
    if (text == m_text && marks == m_marks)
        return;
    const bool widthMayChange = m_maxLines == 1 && text != m_text;
    m_text = text;
    m_marks = marks;
    invalidate();
    if (widthMayChange)
        updateGeometry();
}

void CardText::setColor(const AdaptiveColor &color)
{
    if (color.light() == m_color.light() && color.dark() == m_color.dark())
        return;
    m_color = color;
    update();
}

void CardText::invalidate()
{
    m_layout.reset();
    update();
}

void CardText::layOut() const
{
    if (m_layout && m_layoutWidth == width())
        return;
    m_layoutWidth = width();
    const qreal lineWidth = std::max(1, m_layoutWidth);
    const QFontMetricsF metrics(font());
    // Breaks in a one-line text read as spaces; in more lines they break where they were written. Both keep every
    // position, so the marks stay on their letters.
    QString shown = m_text;
    const QChar breakAs = m_maxLines == 1 ? QChar(u' ') : QChar(QChar::LineSeparator);
    for (QChar &c : shown)
        if (c == u'\n' || c == u'\r' || c == QChar::ParagraphSeparator || c == QChar::LineSeparator)
            c = breakAs;
    const QString whole = shown;
    m_wholeText = whole;
    if (m_maxLines == 1) {
        if (metrics.horizontalAdvance(shown) > lineWidth)
            shown = metrics.elidedText(shown, Qt::ElideRight, lineWidth);
    } else {
        QTextLayout probe(shown, font());
        card_text_detail::wrap(probe, lineWidth, m_maxLines + 1, m_lineSpacing);
        if (probe.lineCount() > m_maxLines) {
            // The last line takes what is left, cut at the tail on one line.
            const qsizetype last = probe.lineAt(m_maxLines - 1).textStart();
            QString rest = shown.mid(last);
            rest.replace(QChar(QChar::LineSeparator), u' ');
            shown = shown.left(last) + metrics.elidedText(rest, Qt::ElideRight, lineWidth);
        }
    }
    // The marks, on the part of the text still shown as written (a cut text ends in the ellipsis).
    qsizetype kept = shown.size();
    if (shown != whole)
        kept = std::min(qsizetype(std::mismatch(shown.cbegin(), shown.cend(), whole.cbegin(), whole.cend()).first
                                  - shown.cbegin()),
                        shown.size() - 1);
    m_shownMarks.clear();
    for (const HighlightRange &mark : m_marks) {
        const qsizetype end = std::min(mark.start + mark.length, kept);
        if (mark.start < end)
            m_shownMarks.append({mark.start, end - mark.start});
    }
    m_layout = std::make_unique<QTextLayout>(shown, font());
    m_layoutHeight = card_text_detail::wrap(*m_layout, lineWidth, m_maxLines, m_lineSpacing);
}

QString CardText::shownText() const
{
    layOut();
    QString text = m_layout->text();
    text.replace(QChar(QChar::LineSeparator), u'\n');
    return text;
}

QList<HighlightRange> CardText::shownMarks() const
{
    layOut();
    return m_shownMarks;
}

namespace card_text_detail {

struct ReservedHeight {
    QFont font;
    int lines = 0;
    qreal spacing = 0;
    // Not ready while a start-up worker still lays the sample out.
    std::shared_future<int> height;
};

// Each asked height, kept: a card asks for its title's, its line's and its text's in turn, and a sample laid out
// again at every change of font (its Chinese glyph brings the fallback font's shaping) took milliseconds per card.
struct Kept {
    QMutex mutex;
    std::vector<ReservedHeight> heights;
    std::atomic<int> layouts = 0;

    // The height kept for the font, lines and spacing, if any. Called with the mutex held.
    std::shared_future<int> find(const QFont &font, int lines, qreal spacing) const
    {
        const auto found = std::find_if(heights.cbegin(), heights.cend(), [&](const ReservedHeight &one) {
            return one.lines == lines && one.spacing == spacing && one.font == font;
        });
        return found != heights.cend() ? found->height : std::shared_future<int>();
    }
    // Called with the mutex held.
    void keep(const QFont &font, int lines, qreal spacing, std::shared_future<int> height)
    {
        // A few are asked for in a look; one that changes its text size asks for a few more.
        constexpr size_t kKept = 32;
        if (heights.size() == kKept)
            heights.erase(heights.begin());
        heights.push_back({font, lines, spacing, std::move(height)});
    }
};

Kept &kept()
{
    static Kept instance;
    return instance;
}

int laidOut(const QFont &font, int lines, qreal spacing)
{
    QTextLayout sample(u"国Ag"_s, font);
    sample.beginLayout();
    QTextLine line = sample.createLine();
    line.setLineWidth(1e6);
    sample.endLayout();
    ++kept().layouts;
    return int(std::ceil(lines * line.height() + (lines - 1) * spacing));
}

} // namespace card_text_detail

int CardText::reservedHeight(const QFont &font, int lines, qreal spacing)
{
    card_text_detail::Kept &kept = card_text_detail::kept();
    std::shared_future<int> height;
    {
        const QMutexLocker lock(&kept.mutex);
        height = kept.find(font, lines, spacing);
    }
    if (height.valid())
        return height.get();
    std::promise<int> made;
    made.set_value(card_text_detail::laidOut(font, lines, spacing));
    height = made.get_future().share();
    const QMutexLocker lock(&kept.mutex);
    // Another thread may have laid it out meanwhile: its value and this one are the same.
    if (const std::shared_future<int> other = kept.find(font, lines, spacing); other.valid())
        return other.get();
    kept.keep(font, lines, spacing, height);
    return height.get();
}

void CardText::measureAhead(const QFont &font, int lines, qreal spacing)
{
    card_text_detail::Kept &kept = card_text_detail::kept();
    auto made = std::make_shared<std::promise<int>>();
    {
        const QMutexLocker lock(&kept.mutex);
        if (kept.find(font, lines, spacing).valid())
            return;
        kept.keep(font, lines, spacing, made->get_future().share());
    }
    runAtStartUp([font, lines, spacing, made] { made->set_value(card_text_detail::laidOut(font, lines, spacing)); });
}

int CardText::sampleLayouts()
{
    return card_text_detail::kept().layouts;
}

QSize CardText::sizeHint() const
{
    const int height = reservedHeight(font(), m_maxLines, m_lineSpacing);
    if (m_maxLines > 1)
        return QSize(0, height);
    return QSize(int(std::ceil(QFontMetricsF(font()).horizontalAdvance(m_text))), height);
}

QSize CardText::minimumSizeHint() const
{
    return QSize(0, reservedHeight(font(), m_maxLines, m_lineSpacing));
}

void CardText::paintEvent(QPaintEvent *)
{
    if (m_text.isEmpty())
        return;
    layOut();
    // The marks: the brand colour at 22 % behind, the primary colour in front.
    const QColor behind = themeBrandColor().withOpacity(0.22).color();
    const QColor front = primaryTextColor().color();
    QList<QTextLayout::FormatRange> formats;
    formats.reserve(m_shownMarks.size());
    for (const HighlightRange &mark : std::as_const(m_shownMarks)) {
        QTextLayout::FormatRange range;
        range.start = int(mark.start);
        range.length = int(mark.length);
        range.format.setBackground(behind);
        range.format.setForeground(front);
        formats.append(range);
    }
    const qreal top = m_maxLines == 1 ? std::max(0.0, (height() - m_layoutHeight) / 2) : 0;
    QPainter painter(this);
    painter.setPen(m_color.color());
    m_layout->draw(&painter, QPointF(0, top), QVector<QTextLayout::FormatRange>(formats.cbegin(), formats.cend()));
    if (!PaintedText::kept())
        return;
    const QString shown = m_layout->text();
    if (m_maxLines == 1) {
        PaintedText::noteLine(painter, rect(), font(), m_wholeText, shown);
        return;
    }
    qreal needed = m_layoutHeight;
    if (shown != m_wholeText) {
        QTextLayout whole(m_wholeText, font());
        needed = card_text_detail::wrap(whole, std::max(1, m_layoutWidth), std::numeric_limits<int>::max(), m_lineSpacing);
    }
    PaintedText::noteWrapped(painter, rect(), font(), m_wholeText, shown, needed);
}

void CardText::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::FontChange) {
        invalidate();
        updateGeometry();
    }
}

} // namespace pelko

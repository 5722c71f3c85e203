#include "ui/transcript/highlighted_text.h"

#include "ai/chat_quote_state.h"
#include "ui/editor/doc_style.h"

#include <QGuiApplication>
#include <QPainter>
#include <QPalette>
#include <QTextLayout>
#include <QVector>

using namespace Qt::StringLiterals;

namespace pelko {

HighlightedText::HighlightedText(QString text, std::optional<QString> anchor)
    : m_text(std::move(text)), m_anchor(std::move(anchor))
{
}

void HighlightedText::setSearch(const QString &query, const std::optional<QString> &activeAnchor)
{
    m_query = trimmedSearchQuery(query);
    m_activeAnchor = activeAnchor;
}

bool HighlightedText::isActive() const
{
    return m_anchor && m_activeAnchor && *m_anchor == *m_activeAnchor;
}

qreal HighlightedText::layOut(QTextLayout &layout, qreal width, qreal lineSpacing)
{
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    qreal y = 0;
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        line.setPosition(QPointF(0, y));
        y += line.height() + lineSpacing;
    }
    layout.endLayout();
    return layout.lineCount() > 0 ? y - lineSpacing : 0;
}

qreal HighlightedText::heightForWidth(qreal width, const QFont &font, qreal lineSpacing) const
{
    QTextLayout layout(m_text, font);
    return layOut(layout, width, lineSpacing);
}

qsizetype HighlightedText::offsetAt(const QPointF &point, qreal width, const QFont &font, qreal lineSpacing) const
{
    QTextLayout layout(m_text, font);
    layOut(layout, width, lineSpacing);
    return offsetIn(layout, point, lineSpacing);
}

qsizetype HighlightedText::offsetIn(const QTextLayout &layout, const QPointF &point, qreal lineSpacing)
{
    if (layout.lineCount() == 0)
        return 0;
    if (point.y() < 0)
        return 0;
    for (int i = 0; i < layout.lineCount(); ++i) {
        const QTextLine line = layout.lineAt(i);
        if (point.y() < line.y() + line.height() + lineSpacing)
            return line.xToCursor(point.x());
    }
    return layout.text().size();
}

QColor HighlightedText::selectionColor()
{
    QColor selection = QGuiApplication::palette().color(QPalette::Highlight);
    selection.setAlphaF(0.4f);
    return selection;
}

QColor HighlightedText::highlightColor(bool active, bool dark)
{
    // The system yellow; the texts of the current match in a strong wash, every other match in a pale one.
    QColor color = dark ? QColor(0xFFD60A) : QColor(0xFFCC00);
    color.setAlphaF(active ? 0.75f : 0.32f);
    return color;
}

QList<QTextLayout::FormatRange> HighlightedText::formats(bool dark) const
{
    QList<QTextLayout::FormatRange> formats;
    const auto mark = [&formats](qsizetype from, qsizetype length, const QColor &color) {
        QTextLayout::FormatRange range;
        range.start = int(from);
        range.length = int(length);
        range.format.setBackground(color);
        formats.append(range);
    };
    for (const auto &[from, to] : PageSearchQuery(m_query).ranges(m_text))
        mark(from, to - from, highlightColor(isActive(), dark));
    // The lines of the chat's quote that this text shows, over any find highlight.
    const AdaptiveColor soft = DocStyle::accentSoft();
    for (const QString &line : ChatQuoteState::shared().quotedLines(m_text)) {
        const qsizetype at = m_text.indexOf(line);
        if (at >= 0)
            mark(at, line.size(), dark ? soft.dark() : soft.light());
    }
    if (m_selection && m_selection->first < m_selection->second) {
        mark(m_selection->first, m_selection->second - m_selection->first, selectionColor());
    }
    return formats;
}

void HighlightedText::paint(QPainter &painter, const QPointF &topLeft, qreal width, const QFont &font,
                            const QColor &color, qreal lineSpacing) const
{
    QTextLayout layout(m_text, font);
    layOut(layout, width, lineSpacing);
    const QList<QTextLayout::FormatRange> ranges = formats(color.lightnessF() > 0.5);
    painter.save();
    painter.setPen(color);
    layout.draw(&painter, topLeft, QVector<QTextLayout::FormatRange>(ranges.begin(), ranges.end()));
    painter.restore();
}

} // namespace pelko

#include "ui/transcript/highlighted_text.h"

#include <QPainter>
#include <QTextLayout>
#include <QVector>

using namespace Qt::StringLiterals;

namespace pelko {

namespace highlighted_text_detail {

// The text folded for comparison, and for each folded character the index of the original one it came from.
struct Folded {
    QString text;
    QList<qsizetype> origin;
};

Folded fold(const QString &text)
{
    Folded folded;
    folded.text.reserve(text.size());
    folded.origin.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c.isSurrogate()) {
            folded.text.append(c);
            folded.origin.append(i);
            continue;
        }
        // Letters with marks lose the marks: "é" compares as "e".
        const QString decomposed = c.decompositionTag() == QChar::Canonical ? c.decomposition() : QString(c);
        for (const QChar part : decomposed) {
            if (part.category() == QChar::Mark_NonSpacing || part.category() == QChar::Mark_Enclosing)
                continue;
            const QString lower = QString(part).toCaseFolded();
            for (const QChar l : lower) {
                folded.text.append(l);
                folded.origin.append(i);
            }
        }
    }
    return folded;
}

} // namespace highlighted_text_detail

QString trimmedSearchQuery(const QString &query)
{
    qsizetype from = 0;
    qsizetype to = query.size();
    const auto blank = [](QChar c) { return c == u' ' || c == u'\t'; };
    while (from < to && blank(query.at(from)))
        ++from;
    while (to > from && blank(query.at(to - 1)))
        --to;
    return query.mid(from, to - from);
}

QList<std::pair<qsizetype, qsizetype>> searchHighlightRanges(const QString &text, const QString &query)
{
    QList<std::pair<qsizetype, qsizetype>> ranges;
    const QString needle = highlighted_text_detail::fold(trimmedSearchQuery(query)).text;
    if (needle.isEmpty() || text.isEmpty())
        return ranges;
    const highlighted_text_detail::Folded hay = highlighted_text_detail::fold(text);
    qsizetype at = hay.text.indexOf(needle);
    while (at >= 0) {
        const qsizetype last = at + needle.size() - 1;
        ranges.append({hay.origin.at(at), hay.origin.at(last) + 1});
        at = hay.text.indexOf(needle, at + needle.size());
    }
    return ranges;
}

bool textContainsQuery(const QString &text, const QString &query)
{
    const QString needle = highlighted_text_detail::fold(trimmedSearchQuery(query)).text;
    return !needle.isEmpty() && highlighted_text_detail::fold(text).text.contains(needle);
}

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

qreal HighlightedText::layOut(QTextLayout &layout, qreal width, qreal lineSpacing) const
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

QColor HighlightedText::highlightColor(bool active, bool dark)
{
    // The current match stands out in the find colour; the others are a pale wash of it.
    QColor color = dark ? QColor(0xD9A21B) : QColor(0xFFD84D);
    color.setAlphaF(active ? 0.95f : 0.42f);
    return color;
}

void HighlightedText::paint(QPainter &painter, const QPointF &topLeft, qreal width, const QFont &font,
                            const QColor &color, qreal lineSpacing) const
{
    QTextLayout layout(m_text, font);
    layOut(layout, width, lineSpacing);
    QList<QTextLayout::FormatRange> formats;
    const bool dark = color.lightnessF() > 0.5;
    for (const auto &[from, to] : searchHighlightRanges(m_text, m_query)) {
        QTextLayout::FormatRange range;
        range.start = int(from);
        range.length = int(to - from);
        range.format.setBackground(highlightColor(isActive(), dark));
        formats.append(range);
    }
    painter.save();
    painter.setPen(color);
    layout.draw(&painter, topLeft, QVector<QTextLayout::FormatRange>(formats.begin(), formats.end()));
    painter.restore();
}

} // namespace pelko

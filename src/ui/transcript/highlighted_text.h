#pragma once
// Text drawn with the find-in-page query highlighted: every occurrence of the trimmed query, compared without
// regard to letter case and diacritics, gets a highlight, drawn stronger when the text's anchor is the active
// match's anchor. The matching itself is shared with the pages that count matches.
//
// Wrapping a text is the dear part of drawing it, and a list measures and paints the same rows again and again
// (every frame of a scroll, every repaint of a live transcript): on the interface's thread a text is wrapped once
// per text, font, width and line spacing, and the lines are kept for the next measure or paint of the same (the
// most recently used few hundred). The highlights are drawn over the kept lines; they never change where a line
// breaks.
#include "ui/transcript/page_search_query.h"

#include <QColor>
#include <QFont>
#include <QList>
#include <QString>
#include <memory>
#include <optional>
#include <utility>

#include <QTextLayout>

class QPainter;

namespace pelko {

namespace highlighted_text_detail {
struct Wrapped;
}

class HighlightedText
{
public:
    HighlightedText(QString text, std::optional<QString> anchor = std::nullopt);

    // The query from the page (trimmed here) and the anchor of its current match.
    void setSearch(const QString &query, const std::optional<QString> &activeAnchor);
    bool isActive() const;
    // The part of the text the user has selected, [from, to), drawn over every other mark.
    void setSelection(std::optional<std::pair<qsizetype, qsizetype>> range) { m_selection = range; }
    // The character offset nearest to `point` (relative to the text's top-left) in the text wrapped at `width`.
    qsizetype offsetAt(const QPointF &point, qreal width, const QFont &font, qreal lineSpacing = 0) const;

    // Height of the wrapped text at `width`.
    qreal heightForWidth(qreal width, const QFont &font, qreal lineSpacing = 0) const;
    // Draws the text wrapped at `width`; returns its height, as heightForWidth gives it.
    qreal paint(QPainter &painter, const QPointF &topLeft, qreal width, const QFont &font, const QColor &color,
                qreal lineSpacing = 0) const;

    static QColor highlightColor(bool active, bool dark);
    // The system's selection colour, washed so that the text keeps its own colour over it.
    static QColor selectionColor();
    // Wraps `layout` (its text and font set) at `width`, lines `lineSpacing` apart; returns its height.
    static qreal layOut(QTextLayout &layout, qreal width, qreal lineSpacing);
    // How many texts layOut has wrapped in this process so far: the work measuring and painting asked for.
    static quint64 layoutCount();
    // Lets go of every wrap kept on the interface's thread, so the texts shown next are wrapped anew (as the first
    // opening of a recording wraps them).
    static void forgetWraps();
    // The character offset nearest to `point` (relative to the text's top-left) in a laid-out `layout`.
    static qsizetype offsetIn(const QTextLayout &layout, const QPointF &point, qreal lineSpacing);
    // The backgrounds painted under the text: find matches, then the lines of the chat's quote.
    QList<QTextLayout::FormatRange> formats(bool dark) const;

private:
    using Wrapped = highlighted_text_detail::Wrapped;
    // The text wrapped at `width`: the kept lines when the same text was wrapped so before, else wrapped now (and
    // kept, on the interface's thread).
    std::shared_ptr<const Wrapped> wrapped(qreal width, const QFont &font, qreal lineSpacing) const;

    QString m_text;
    std::optional<QString> m_anchor;
    QString m_query;
    std::optional<QString> m_activeAnchor;
    std::optional<std::pair<qsizetype, qsizetype>> m_selection;
};

} // namespace pelko

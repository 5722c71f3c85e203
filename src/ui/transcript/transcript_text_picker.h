#pragma once
// Text selection in a painted transcript list: a press on a line's text starts it, dragging extends it across
// lines, Shift with an arrow key moves its end, Ctrl-A takes every line. The list describes its rows through Rows
// (frames in the list's content coordinates, top to bottom; a row is one selectable text) and paints each row's part.
#include "ui/transcript/line_text_selection.h"
#include "ui/transcript/transcript_line_row.h"
#include "ui/transcript/transcript_quote_source.h"

#include <QPointF>
#include <QRectF>
#include <algorithm>
#include <functional>
#include <optional>

class QAbstractScrollArea;
class QKeyEvent;

namespace pelko {

class TranscriptTextPicker
{
public:
    struct Rows {
        qsizetype count = 0;
        // Row i's frame, its text, where that text is drawn and the character of it nearest to a point.
        std::function<QRectF(qsizetype)> frame;
        std::function<QString(qsizetype)> text;
        std::function<QRectF(qsizetype)> textRect;
        std::function<qsizetype(qsizetype, const QPointF &)> offsetAt;
        // The first row whose bottom is at or below `y`; count when there is none.
        std::function<qsizetype(qreal)> firstEndingAtOrBelow;
    };
    // Rows of transcript lines: row i is drawn from `value(i)` in `frame(i)`.
    static Rows lineRows(qsizetype count, std::function<TranscriptLineRow(qsizetype)> value,
                         std::function<QRectF(qsizetype)> frame, std::function<qsizetype(qreal)> firstEndingAtOrBelow);

    const LineTextSelection &selection() const { return m_selection; }
    bool isDragging() const { return m_dragging; }
    void clear() { m_selection.clear(); }
    // Selects [from, to) of row `index` (a word picked by a double click).
    void select(qsizetype index, qsizetype from, qsizetype to)
    {
        m_selection.begin({index, from});
        m_selection.extendTo({index, to});
        m_dragging = false;
    }
    // The selected part of row `index`, whose text is `length` long.
    std::optional<LineTextSelection::Range> rangeIn(qsizetype index, qsizetype length) const
    {
        return m_selection.rangeIn(index, length);
    }

    // A press at `point` (content coordinates): true when it fell on a line's text and began a selection; any
    // other press drops the selection.
    bool press(const Rows &rows, const QPointF &point);
    void drag(const Rows &rows, const QPointF &point);
    void release() { m_dragging = false; }
    // Every row's text.
    void selectAll(const Rows &rows);
    // Shift-arrows and select-all; true when the key was taken.
    bool key(const Rows &rows, const QKeyEvent &event);
    // The rows between `top` and `bottom` (content coordinates) holding selected text, framed in the window:
    // `toWindow` is added to a content point to place it there.
    QList<TranscriptTextLines::Line> selectedLines(const Rows &rows, qreal top, qreal bottom,
                                                   const QPointF &toWindow) const;
    // The same for a list scrolled by its vertical bar: only the rows about the visible area count, as only
    // those are laid out in a lazily built list.
    QList<TranscriptTextLines::Line> selectedLines(const Rows &rows, const QAbstractScrollArea &list) const;

    // The first of `rows` (sorted, each with `top` and `height`) whose bottom is at or below `y`.
    template<typename RowList>
    static qsizetype firstEndingAtOrBelow(const RowList &rows, qreal y)
    {
        const auto it = std::lower_bound(rows.begin(), rows.end(), y,
                                         [](const auto &row, qreal at) { return row.top + row.height < at; });
        return qsizetype(it - rows.begin());
    }

private:
    std::optional<LineTextSelection::Position> positionAt(const Rows &rows, const QPointF &point) const;

    LineTextSelection m_selection;
    bool m_dragging = false;
};

} // namespace pelko

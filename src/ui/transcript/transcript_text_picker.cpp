/*
 * Turns pointer and key input over painted rows into a selection of text, and that selection back
 * into pieces of text with their rectangles. press() begins a selection and sets the drag flag,
 * drag() extends it only while that flag is set, and key() works without a drag. The rows are
 * passed in with each call and never kept, so the selection is stored as bare row indexes and text
 * offsets, which mean something only for the rows they were made with.
 */
#include "ui/transcript/transcript_text_picker.h"

#include <QAbstractScrollArea>
#include <QKeyEvent>
#include <QScrollBar>
#include <QKeySequence>

namespace pelko {

TranscriptTextPicker::Rows TranscriptTextPicker::lineRows(qsizetype count,
                                                          std::function<TranscriptLineRow(qsizetype)> value,
                                                          std::function<QRectF(qsizetype)> frame,
                                                          std::function<qsizetype(qreal)> firstEndingAtOrBelow)
{
    Rows rows;
    rows.count = count;
    rows.frame = frame;
    // Each call builds the whole row value again, so a caller that needs the text twice should
    // keep it.
    rows.text = [value](qsizetype i) { return value(i).segment.text; };
    rows.textRect = [value, frame](qsizetype i) { return value(i).textRect(frame(i)); };
    rows.offsetAt = [value, frame](qsizetype i, const QPointF &point) {
        return value(i).textOffsetAt(frame(i), point);
    };
    rows.firstEndingAtOrBelow = std::move(firstEndingAtOrBelow);
    return rows;
}

std::optional<LineTextSelection::Position> TranscriptTextPicker::positionAt(const Rows &rows, const QPointF &point) const
{
    // Without this the clamp below would give index -1 for an empty list.
    if (rows.count <= 0)
        return std::nullopt;
    // The row under the point, else the first row below it, else the last row.
    const qsizetype index = std::min(rows.firstEndingAtOrBelow(point.y()), rows.count - 1);
    const QRectF frame = rows.frame(index);
    // A point in the gap above a row counts as that row's start, so a drag through the gap takes
    // none of its text yet.
    if (point.y() < frame.top())
        return LineTextSelection::Position{index, 0};
    if (point.y() > frame.bottom())
        return LineTextSelection::Position{index, rows.text(index).size()};
    return LineTextSelection::Position{index, rows.offsetAt(index, point)};
}

bool TranscriptTextPicker::press(const Rows &rows, const QPointF &point)
{
    m_dragging = false;
    if (rows.count > 0) {
        const qsizetype index = rows.firstEndingAtOrBelow(point.y());
        // Unlike positionAt(), the row is not clamped: a press below the last row begins nothing
        // and drops the selection.
        if (index < rows.count) {
            if (rows.textRect(index).contains(point)) {
                m_selection.begin({index, rows.offsetAt(index, point)});
                m_dragging = true;
                return true;
            }
        }
    }
    m_selection.clear();
    return false;
}

void TranscriptTextPicker::drag(const Rows &rows, const QPointF &point)
{
    if (!m_dragging)
        return;
    if (const auto at = positionAt(rows, point))
        m_selection.extendTo(*at);
}

void TranscriptTextPicker::selectAll(const Rows &rows)
{
    m_selection.selectAll(rows.count, rows.count > 0 ? rows.text(rows.count - 1).size() : 0);
}

bool TranscriptTextPicker::key(const Rows &rows, const QKeyEvent &event)
{
    if (event.matches(QKeySequence::SelectAll)) {
        selectAll(rows);
        return true;
    }
    // Plain arrow keys are left to the caller, whose list can scroll with them.
    if (!(event.modifiers() & Qt::ShiftModifier))
        return false;
    return m_selection.extendByKey(event.key(), rows.count,
                                   [&rows](qsizetype line) { return rows.text(line).size(); });
}

QList<TranscriptTextLines::Line> TranscriptTextPicker::selectedLines(const Rows &rows, qreal top, qreal bottom,
                                                                     const QPointF &toWindow) const
{
    QList<TranscriptTextLines::Line> lines;
    const auto span = m_selection.lines();
    if (!span || rows.count <= 0)
        return lines;
    // Starts at the later of the two rows: with rows 2 to 90 selected and `top` inside row 40, it
    // starts at 40.
    for (qsizetype i = std::max(span->first, rows.firstEndingAtOrBelow(top)); i <= span->second && i < rows.count;
         ++i) {
        const QRectF frame = rows.frame(i);
        if (frame.top() > bottom)
            break;
        const QString text = rows.text(i);
        const auto range = m_selection.rangeIn(i, text.size());
        if (!range)
            continue;
        lines.append({rows.textRect(i).translated(toWindow), text.mid(range->first, range->second - range->first),
                      text});
    }
    return lines;
}

QList<TranscriptTextLines::Line> TranscriptTextPicker::selectedLines(const Rows &rows,
                                                                     const QAbstractScrollArea &list) const
{
    const qreal top = list.verticalScrollBar()->value();
    const qreal page = std::max(1, list.viewport()->height());
    // With the viewport at y 60 in the window and the list scrolled by 500, content y 530 lands at
    // 530 + 60 - 500 = 90.
    const QPointF toWindow = QPointF(list.viewport()->mapTo(list.window(), QPoint(0, 0))) - QPointF(0, top);
    return selectedLines(rows, top - page, top + 2 * page, toWindow);
}

} // namespace pelko

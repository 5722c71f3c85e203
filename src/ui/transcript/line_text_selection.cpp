/*
 * Keeps a selection as two optional ends, an anchor that stays put and a focus that moves, and
 * tells which part of a line lies between them. The queries sort the two ends first, so a drag
 * upwards gives the same result as one downwards. Ends are stored unchecked; rangeIn() fits the
 * offsets to the length it is given.
 */
#include "ui/transcript/line_text_selection.h"

#include <qnamespace.h>
#include <algorithm>

namespace pelko {

void LineTextSelection::begin(Position at)
{
    m_anchor = at;
    m_focus = at;
}

void LineTextSelection::extendTo(Position at)
{
    // Without a begin() the selection starts here, still empty.
    if (!m_anchor)
        m_anchor = at;
    m_focus = at;
}

void LineTextSelection::clear()
{
    m_anchor.reset();
    m_focus.reset();
}

void LineTextSelection::selectAll(qsizetype lineCount, qsizetype lastLength)
{
    if (lineCount <= 0) {
        clear();
        return;
    }
    m_anchor = Position{0, 0};
    m_focus = Position{lineCount - 1, lastLength};
}

std::optional<std::pair<qsizetype, qsizetype>> LineTextSelection::lines() const
{
    if (isEmpty())
        return std::nullopt;
    return std::pair{std::min(m_anchor->line, m_focus->line), std::max(m_anchor->line, m_focus->line)};
}

std::optional<LineTextSelection::Range> LineTextSelection::rangeIn(qsizetype line, qsizetype length) const
{
    if (isEmpty())
        return std::nullopt;
    // Positions compare by line first, then by offset.
    const Position first = std::min(*m_anchor, *m_focus);
    const Position last = std::max(*m_anchor, *m_focus);
    if (line < first.line || line > last.line)
        return std::nullopt;
    const qsizetype from = line == first.line ? std::clamp<qsizetype>(first.offset, 0, length) : 0;
    const qsizetype to = line == last.line ? std::clamp<qsizetype>(last.offset, 0, length) : length;
    if (from >= to)
        return std::nullopt;
    return Range{from, to};
}

bool LineTextSelection::extendByKey(int key, qsizetype lineCount, const std::function<qsizetype(qsizetype)> &lengthOf)
{
    if (lineCount <= 0)
        return false;
    Position at = m_focus.value_or(Position{0, 0});
    // The list may have shrunk since the focus was set.
    at.line = std::clamp<qsizetype>(at.line, 0, lineCount - 1);
    switch (key) {
    case Qt::Key_Left:
        if (at.offset > 0)
            --at.offset;
        else if (at.line > 0)
            at = {at.line - 1, lengthOf(at.line - 1)};
        break;
    case Qt::Key_Right:
        if (at.offset < lengthOf(at.line))
            ++at.offset;
        else if (at.line + 1 < lineCount)
            at = {at.line + 1, 0};
        break;
    case Qt::Key_Up:
        if (at.line > 0)
            at = {at.line - 1, std::min(at.offset, lengthOf(at.line - 1))};
        else
            at.offset = 0;
        break;
    case Qt::Key_Down:
        if (at.line + 1 < lineCount)
            at = {at.line + 1, std::min(at.offset, lengthOf(at.line + 1))};
        else
            at.offset = lengthOf(at.line);
        break;
    default:
        // Leaves before either end has changed.
        return false;
    }
    // The anchor must be set from the old focus before that moves, or the two would coincide and
    // select nothing.
    if (!m_anchor)
        m_anchor = m_focus.value_or(Position{0, 0});
    m_focus = at;
    return true;
}

} // namespace pelko

#pragma once
// A text selection over the lines of a transcript list: from where the press (or the first Shift-arrow) began to
// where the pointer or the caret now is, across as many lines as it spans. Lines are named by their index in the
// list, positions by the character offset in a line's text.
#include <QtGlobal>
#include <compare>
#include <functional>
#include <optional>
#include <utility>

namespace pelko {

class LineTextSelection
{
public:
    struct Position {
        qsizetype line = 0;
        qsizetype offset = 0;
        auto operator<=>(const Position &) const = default;
    };
    using Range = std::pair<qsizetype, qsizetype>; // [from, to) in one line's text

    bool isEmpty() const { return !m_anchor || !m_focus || *m_anchor == *m_focus; }
    void begin(Position at);
    void extendTo(Position at);
    void clear();
    // Everything from the first line's start to the last line's end.
    void selectAll(qsizetype lineCount, qsizetype lastLength);
    // The selected part of line `line`, whose text is `length` long; none when nothing of it is selected.
    std::optional<Range> rangeIn(qsizetype line, qsizetype length) const;
    // The first and last line the selection touches.
    std::optional<std::pair<qsizetype, qsizetype>> lines() const;
    // Shift with an arrow key moves the selection's moving end: left and right by a character (on to the
    // neighbouring line at a line's end), up and down by a line. `lengthOf` gives a line's text length.
    // False for other keys.
    bool extendByKey(int key, qsizetype lineCount, const std::function<qsizetype(qsizetype)> &lengthOf);

private:
    std::optional<Position> m_anchor;
    std::optional<Position> m_focus;
};

} // namespace pelko

#pragma once
// How much of a caption a row of the live captions lays out. A row measures and draws every character it is given
// (wrapping is the dear part of showing a text), so what it takes in is bounded here, whatever handed it the
// caption: a line is laid out up to the length a caption read from the server may have, cut at a character
// (grapheme cluster) boundary and ended with an ellipsis where it was longer. A text within the bound is shown whole.
#include "live/wire/live_wire.h"

#include <QString>
#include <atomic>

namespace pelko {

class LiveCaptionBounds
{
public:
    // At most this many characters and bytes of UTF-8 of one line are laid out.
    static constexpr qsizetype kShownCharacters = LiveSegment::kTextLimit;
    static constexpr qsizetype kShownBytes = LiveSegment::kTextByteLimit;

    // `text` as a row lays it out: whole when within the bound, else its first part and an ellipsis.
    static QString shownText(const QString &text);

    // The most characters (UTF-16 code units) a row laid out in one line so far in this process: what a check
    // reads to see that no caption made a row lay out more than the bound.
    static qsizetype longestLaidOut() { return s_longest.load(std::memory_order_relaxed); }
    static void noteLaidOut(qsizetype length);

private:
    static std::atomic<qsizetype> s_longest;
};

} // namespace pelko

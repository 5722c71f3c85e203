#pragma once
// The look of an AI reply bubble: the insets of its text and of its thinking dots, the fills behind them, and
// whether the finished answer hugs its text. Lengths in points.
#include "ui/kit/adaptive_color.h"

#include <limits>

namespace pelko {

struct AIReplyStyle {
    qreal paddingH = 0;
    qreal paddingV = 0;
    // Behind the text; clear for no visible bubble.
    AdaptiveColor fill;
    // Not applied to a failure.
    qreal trailing = 0;
    // The finished answer keeps its own width instead of spanning the row.
    bool hugs = false;
    qreal maxWidth = std::numeric_limits<qreal>::infinity();
    // Behind the thinking dots; clear for none.
    AdaptiveColor dotsFill;
    qreal dotsH = 0;
    qreal dotsV = 0;

    // Each is made on first use and keeps the theme colours of that moment.
    // The chat side panel's reply rows: no bubble at all.
    static const AIReplyStyle &panel();
    // The Today page's ask card: tinted dots that fade as the text comes.
    static const AIReplyStyle &card();
    // The tutorial's chat: a tinted dots bubble that turns into a faint text bubble.
    static const AIReplyStyle &bubble();

    static bool isClear(const AdaptiveColor &color)
    {
        return color.light().alpha() == 0 && color.dark().alpha() == 0;
    }
};

} // namespace pelko

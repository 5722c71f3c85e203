/*
 * Cuts a caption to the length a row lays out, and keeps the longest length noted so far, raised
 * by compare-and-swap so that a larger concurrent value stays.
 */
#include "ui/live/live_caption_bounds.h"

#include "core/grapheme_text.h"

using namespace Qt::StringLiterals;

namespace pelko {

std::atomic<qsizetype> LiveCaptionBounds::s_longest{0};

QString LiveCaptionBounds::shownText(const QString &text)
{
    const QString head = graphemePrefix(text, kShownCharacters, kShownBytes);
    return head.size() == text.size() ? text : head + u"…"_s;
}

void LiveCaptionBounds::noteLaidOut(qsizetype length)
{
    qsizetype seen = s_longest.load(std::memory_order_relaxed);
    while (length > seen && !s_longest.compare_exchange_weak(seen, length, std::memory_order_relaxed)) {
    }
}

} // namespace pelko

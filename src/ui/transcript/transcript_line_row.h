#pragma once
// One transcript line as a list draws it: its time, the speaker heading of a new turn, the text with find-in-page
// highlights and, while translation is shown, its translation or the note that it is on its way. A row is a
// value that measures and paints itself, so a list of thousands of lines builds only the rows it shows.
#include "model/transcript_segment.h"
#include "model/translation_segment.h"

#include <QString>
#include <functional>
#include <optional>

class QPainter;
class QRectF;

namespace pelko {

struct TranscriptLineRow {
    TranscriptSegment segment;
    std::optional<TranslationSegment> translation;
    bool showTranslation = false;
    bool translationQueued = false;
    bool translationSkipped = false;
    bool highlighted = false;
    std::optional<QString> speakerLabel;
    std::function<void()> onRetryTranslation;
    std::function<void()> onPlay;
    bool playing = false;

    // Find in page: the page's query and the anchor of its current match ("t-" and the segment id).
    QString query;
    std::optional<QString> activeAnchor;

    static constexpr qreal kVerticalPadding = 6;
    static constexpr qreal kHorizontalPadding = 10;
    static constexpr qreal kTimeColumn = 56;

    // This line's find-in-page anchor.
    QString anchor() const;
    qreal height(qreal width) const;
    void paint(QPainter &painter, const QRectF &rect) const;
};

} // namespace pelko

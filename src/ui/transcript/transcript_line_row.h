#pragma once
// One transcript line as a list draws it: its time (which plays the line when the list offers that), the speaker
// tag of a new turn, the text with find-in-page highlights and, while translation is shown, its translation or the
// note that it is on its way. The row holds no state: its owner hands in the values and the actions. A row is a
// value that measures and paints itself, so a list of thousands of lines builds only the rows it shows.
#include "model/transcript_segment.h"
#include "model/translation_segment.h"

#include <QList>
#include <QRectF>
#include <QString>
#include <functional>
#include <optional>
#include <utility>

class QPainter;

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
    // The selected part of the line's text, [from, to).
    std::optional<std::pair<qsizetype, qsizetype>> textSelection;

    static constexpr qreal kVerticalPadding = 7;
    static constexpr qreal kHorizontalPadding = 10;
    static constexpr qreal kTimeColumn = 68;
    static constexpr qreal kColumnGap = 14;
    // The click area of the time reaches this far above and below the label.
    static constexpr qreal kPlaySlop = 6;

    // What shows under the line's text.
    enum class TranslationBlock { none, text, pending };

    struct MenuItem {
        QString title;
        std::function<void()> action;
    };

    // "01:02:05" from the start, else "p.3" from the page, else "#12" from the line number.
    static QString timeLabel(const TranscriptSegment &segment);
    // What a screen reader reads of the row: the speaker of a new turn, the time, the text and the translation
    // shown under it, one to a line.
    QString accessibleText() const;
    // This line's find-in-page anchor.
    QString anchor() const;
    TranslationBlock translationBlock() const;
    static TranslationBlock translationBlock(bool showTranslation, bool translationSkipped,
                                             const TranslationSegment *translation, bool translationQueued);
    // Copy the line, copy its translation, translate it again: the ones that apply, in that order.
    QList<MenuItem> contextMenuItems() const;
    // Where a click plays the line, in the coordinates of `rect` (the row's frame); empty without onPlay.
    QRectF playArea(const QRectF &rect) const;
    QString playAccessibleLabel() const;

    // Where the line's text is drawn in a row of frame `rect`, and the character of it nearest to `point`.
    QRectF textRect(const QRectF &rect) const;
    qsizetype textOffsetAt(const QRectF &rect, const QPointF &point) const;

    qreal height(qreal width) const;

    // The measures of the row's fonts that an estimate reads, taken once for a whole list.
    struct Estimator {
        Estimator();
        qreal textLine = 0, textNarrow = 0, textWide = 0;
        qreal translationLine = 0, translationNarrow = 0, translationWide = 0;
        qreal speakerBlock = 0;
        qreal pendingBlock = 0;
    };
    // A guess at height(width) from the lengths of the texts, laying none of them out: what a long list stands
    // rows on until they come near the visible area and are measured.
    qreal estimatedHeight(qreal width, const Estimator &estimator) const;
    // The same guess from the parts a list already holds, without making a row: a long list estimates every line
    // of it at each layout, and a row's copies of the texts would cost more than the guess.
    // What an estimate reads of a text: how many of its characters are narrow and how many wide.
    struct TextCounts {
        qsizetype narrow = 0;
        qsizetype wide = 0;
        static TextCounts of(const QString &text);
    };
    // The same guess from counts a list keeps for each of its lines, without making a row: a long list estimates
    // every line at each layout, and reading every text again (or copying it into a row) costs more than the guess.
    // `translation` is read only for TranslationBlock::text.
    static qreal estimatedHeight(TextCounts text, TranslationBlock block, TextCounts translation, bool speakerLabel,
                                 qreal width, const Estimator &estimator);
    void paint(QPainter &painter, const QRectF &rect) const;
};

} // namespace pelko

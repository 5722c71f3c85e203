#pragma once
// How a translation run cuts a review set's untranslated items into requests, and turns a batch's translated
// texts back into translated items. Each text travels as one keyed line; an item's lines always travel together,
// so an item is written whole or not at all. Pure functions of values.
#include "review/review_set.h"
#include "review/review_translation.h"

#include <QList>
#include <QPair>
#include <QString>
#include <optional>

namespace pelko {

// The items a run translates, captured when it was planned; the run never reads the set again.
struct ReviewTranslationItems {
    QList<ReviewCard> cards;
    QList<ReviewQuestion> questions;
    // The section's position in the set's cram list, and the section.
    QList<QPair<qsizetype, ReviewCramSection>> cram;
    QList<ReviewPracticeItem> practice;

    bool isEmpty() const { return cards.isEmpty() && questions.isEmpty() && cram.isEmpty() && practice.isEmpty(); }
};

class ReviewTranslationBatches
{
public:
    // One text to translate. The key names the item and the text's place in it: "c|<id>|f" and "c|<id>|b" for a
    // card, "q|<id>|q", "q|<id>|<n>" (choice n) and "q|<id>|e" for a question, "x|<n>|<m>" for text m of the cram
    // section at position n, "p|<id>|<m>" for text m of a practice item (question, answer, then the points).
    struct Line {
        QString key;
        QString text;
        bool operator==(const Line &) const = default;
    };
    using Lines = QList<Line>;
    // The translation of each line at its position, or nothing.
    using Results = QList<std::optional<QString>>;

    static constexpr qsizetype kMaxLines = 40;
    // User-perceived characters of the full texts.
    static constexpr qsizetype kMaxCharacters = 6000;
    static constexpr qsizetype kSentCharacters = 2000;

    // A line for every text that is not blank, item by item: cards, questions, cram sections, practice items.
    static Lines lines(const ReviewTranslationItems &items);
    // The key up to its second field ("c|<id>"), which names the item.
    static QString groupKey(const QString &key);
    // Runs of neighbouring lines of one item.
    static QList<Lines> groups(const Lines &lines);
    // Groups packed in order into batches of at most kMaxLines lines and kMaxCharacters characters; a group is
    // never split, and one larger than a batch travels alone.
    static QList<Lines> batches(const QList<Lines> &groups);
    // lines(), groups() and batches() in one.
    static QList<Lines> plan(const ReviewTranslationItems &items);
    // What is sent of a text: its first kSentCharacters characters.
    static QString sentText(const QString &text);

    // The items of `items` whose every text that is not blank came back translated in `results` (one per line of
    // `batch`); the others are left for the next run.
    static ReviewTranslationBatch applyBatch(const Lines &batch, const Results &results,
                                             const ReviewTranslationItems &items);

private:
    ReviewTranslationBatches() = delete;
};

} // namespace pelko

/*
 * Joins lines from elsewhere into the lines held here. Incoming lines are first paired with own
 * lines by text and start; the unpaired ones are inserted by time and everything is renumbered.
 * The maps from old to new numbers then carry the translations along.
 */
#include "model/caught_up_lines.h"

#include <QMultiHash>
#include <QString>
#include <cmath>

namespace pelko {

namespace caught_up_lines_detail {

// The translations whose line is in `to`, moved to the line's new number.
QList<TranslationSegment> following(const QList<TranslationSegment> &translations, const QHash<qint64, qint64> &to)
{
    QList<TranslationSegment> moved;
    for (TranslationSegment translation : translations) {
        const auto line = to.constFind(translation.segmentID);
        // A translation without a mapped line is dropped; under its old number it could attach to
        // a different line.
        if (line == to.cend())
            continue;
        translation.segmentID = *line;
        moved.append(translation);
    }
    return moved;
}

bool standsFor(const TranscriptSegment &caughtUp, const TranscriptSegment &own)
{
    if (!caughtUp.start || !own.start)
        return true;
    // The limit is inclusive: starts of 12.0 and 13.0 match, 12.0 and 13.5 do not.
    return std::abs(*caughtUp.start - *own.start) <= kSameCaughtUpLineSeconds;
}

} // namespace caught_up_lines_detail

JoinedLines linesInsertedByTime(const QList<TranscriptSegment> &lines, const QList<TranscriptSegment> &added)
{
    QList<TranscriptSegment> merged = lines;
    // Where each merged line came from: its index in `lines`, or -1 - its index in `added`.
    QList<qsizetype> origin;
    origin.reserve(lines.size() + added.size());
    for (qsizetype i = 0; i < lines.size(); ++i)
        origin.append(i);
    for (qsizetype a = 0; a < added.size(); ++a) {
        const double start = added[a].start.value_or(0.0);
        qsizetype at = merged.size();
        for (qsizetype i = 0; i < merged.size(); ++i) {
            // Only lines from `lines` are compared, so added lines falling in the same gap keep
            // their incoming order: 0 and 10 with 4, then 6 added gives 0, 4, 6, 10. Own lines
            // without a start are passed over.
            if (origin[i] >= 0 && merged[i].start && *merged[i].start > start) {
                at = i;
                break;
            }
        }
        merged.insert(at, added[a]);
        // Kept in step with `merged`. The offset of one keeps index 0 apart from own lines: added
        // index 2 is stored as -3, and -1 - (-3) gives 2 again.
        origin.insert(at, -1 - a);
    }
    JoinedLines joined;
    for (qsizetype i = 0; i < merged.size(); ++i) {
        if (origin[i] >= 0)
            joined.kept.insert(lines[origin[i]].id, i);
        else
            joined.added.insert(added[-1 - origin[i]].id, i);
        merged[i].id = i;
    }
    joined.lines = std::move(merged);
    return joined;
}

JoinedLines joinCaughtUpLines(const QList<TranscriptSegment> &own, const QList<TranscriptSegment> &caughtUp)
{
    QMultiHash<QString, qsizetype> byText;
    for (qsizetype i = 0; i < own.size(); ++i)
        byText.insert(own[i].text.trimmed(), i);
    QList<bool> matched(own.size(), false);
    QList<TranscriptSegment> fresh;
    // A caught-up line's number → the index of the own line it stands for.
    QHash<qint64, qsizetype> standing;
    for (const TranscriptSegment &line : caughtUp) {
        const QString text = line.text.trimmed();
        // The earliest own line not yet taken that this one stands for: a sentence said twice stays twice.
        qsizetype match = -1;
        // QMultiHash promises no ascending order among equal keys, so every own line with this
        // text is examined to find the smallest index.
        for (auto it = byText.constFind(text); it != byText.cend() && it.key() == text; ++it) {
            if (!matched[*it] && (match < 0 || *it < match) && caught_up_lines_detail::standsFor(line, own[*it]))
                match = *it;
        }
        if (match < 0) {
            fresh.append(line);
            continue;
        }
        // Each own line can be taken once; a further repeat of the sentence finds no match and is
        // inserted as a fresh line.
        matched[match] = true;
        standing.insert(line.id, match);
    }
    JoinedLines joined = linesInsertedByTime(own, fresh);
    // The insertion mapped only the fresh lines. A paired line gets its own line's new number: if
    // that line moved to 5, the caught-up number maps to 5 too.
    for (auto it = standing.cbegin(); it != standing.cend(); ++it)
        joined.added.insert(it.key(), joined.kept.value(own[it.value()].id));
    return joined;
}

JoinedTranscript joinCaughtUpTranscript(const QList<TranscriptSegment> &own,
                                        const QList<TranslationSegment> &ownTranslations,
                                        const QList<TranscriptSegment> &caughtUp,
                                        const QList<TranslationSegment> &caughtUpTranslations)
{
    namespace detail = caught_up_lines_detail;
    JoinedLines joined = joinCaughtUpLines(own, caughtUp);
    // Paired lines bring both translations to the same number, hence a merge instead of plain
    // appending. The maps are read here, before the return moves them out.
    QList<TranslationSegment> translations = TranslationSegment::merge(
        detail::following(ownTranslations, joined.kept), detail::following(caughtUpTranslations, joined.added));
    return JoinedTranscript{std::move(joined.lines), std::move(translations), std::move(joined.kept),
                            std::move(joined.added)};
}

} // namespace pelko

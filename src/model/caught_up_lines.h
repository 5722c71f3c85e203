#pragma once
// Lines that come from elsewhere joined with the lines a transcript already holds. A catch-up (another device's
// lines fetched when a recording is taken over, a copy of the transcript from another device) is that device's
// view of the transcript, never a replacement for it: it may have missed lines, it may hold only its own, or it
// may not have been read at all. So the lines this device committed are never dropped by a catch-up; a caught-up
// line joins them in time order unless it is one of them coming back.
#include "model/transcript_segment.h"
#include "model/translation_segment.h"

#include <QHash>
#include <QList>

namespace pelko {

struct JoinedLines {
    // Every line, in time order, numbered 0, 1, 2, ...
    QList<TranscriptSegment> lines;
    // The new number of each line that was there already, by its old number.
    QHash<qint64, qint64> kept;
    // The new number of each line that came in, by its number in the incoming list; a caught-up line that was
    // already there points at the line that stands for it.
    QHash<qint64, qint64> added;
};

// `added` among `lines` by start: `lines` keep their order, and each added line goes before the first of them that
// starts after it (a line without a start counts as starting at 0).
JoinedLines linesInsertedByTime(const QList<TranscriptSegment> &lines, const QList<TranscriptSegment> &added);

// A caught-up line stands for a line held here when both carry the same text (white space at the ends aside)
// and start within this many seconds of each other, or either has no start.
inline constexpr double kSameCaughtUpLineSeconds = 1.0;

// The lines held here (`own`) with the caught-up ones joined in: every own line stays, with its own text, times and
// speaker; a caught-up line that stands for one of them adds nothing, and every other one is inserted by time.
JoinedLines joinCaughtUpLines(const QList<TranscriptSegment> &own, const QList<TranscriptSegment> &caughtUp);

struct JoinedTranscript {
    QList<TranscriptSegment> lines;
    QList<TranslationSegment> translations;
    // As in JoinedLines.
    QHash<qint64, qint64> kept;
    QHash<qint64, qint64> added;
};

// The same join with the translations of both sides: each goes with its line to the line's new number, one of a line
// that is not there has none, and what is held here wins over the caught-up translation of the same line.
JoinedTranscript joinCaughtUpTranscript(const QList<TranscriptSegment> &own,
                                        const QList<TranslationSegment> &ownTranslations,
                                        const QList<TranscriptSegment> &caughtUp,
                                        const QList<TranslationSegment> &caughtUpTranslations);

} // namespace pelko

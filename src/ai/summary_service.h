#pragma once
// Turns one recording's transcript into a structured summary through the gateway: in one request when the
// rendered transcript is short enough, else part by part with a merge, then checked against the transcript.
#include "model/meeting_summary.h"

#include <QList>
#include <QString>

namespace pelko {

struct TranscriptSegment;

class SummaryService
{
public:
    // Characters (grapheme clusters) of rendered transcript that go in one request, and the budget of one part.
    static constexpr qsizetype kSinglePassLimit = 150000;
    static constexpr qsizetype kChunkSize = 80000;

    // Parts that follow segment boundaries: a segment costs its text's characters plus 40 for its line prefix,
    // and a part closes before a segment that would take it past `budget` (a segment over budget stands alone).
    static QList<QList<TranscriptSegment>> splitIntoParts(const QList<TranscriptSegment> &segments,
                                                          qsizetype budget);
    // The first n/2 segments and the rest; fewer than two segments stay one part.
    static QList<QList<TranscriptSegment>> halves(const QList<TranscriptSegment> &segments);
    // "PART 1:\n{…}\n\nPART 2:\n{…}": what the merge request gets to work from.
    static QString mergeInputText(const QList<MeetingSummary> &partials);

    // The summary with its citations checked against `transcript`, whose positions the source numbers are:
    // unknown sources dropped, the timeline's times read from the transcript, unsupported items removed.
    static MeetingSummary checkAgainstTranscript(MeetingSummary summary, const QList<TranscriptSegment> &transcript);
    // The parts' summaries folded into the first, in order, for when the server's merge was cut off.
    static MeetingSummary mergeLocally(const QList<MeetingSummary> &partials);
};

} // namespace pelko

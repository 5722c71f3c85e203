#pragma once
// The Markdown meeting minutes of a summary: what copy, share links, the library export, review requests and the
// cross-recording question context hand out when the recording has no edited summary document. Deterministic;
// only the in-app language (for the headings and labels) comes from outside the arguments.
#include <QList>
#include <QString>

namespace pelko {

class MeetingProject;
struct GlossaryTerm;
struct MeetingSummary;
struct TranscriptSegment;

// The minutes of `summary` under the project's title (the topic when the title is empty). A key point whose
// source line is in `transcript` and has a start time is followed by that time; callers that want no times give
// an empty transcript. Ends with a line break.
QString minutesMarkdown(const MeetingProject &project, const MeetingSummary &summary,
                        const QList<TranscriptSegment> &transcript);

// One row of the glossary table: the English term, the Chinese term and the explanation, with "|" escaped and
// line breaks turned into blanks so that every cell stays in its column.
QString glossaryRow(const GlossaryTerm &term);

} // namespace pelko

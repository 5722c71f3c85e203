#pragma once
// The text forms in which a transcript and dates go into prompts. The summary, the chat context and the event
// and timetable prompts all use these, so that a model sees one shape everywhere. Safe from any thread; the
// date texts read the process's current time zone.
#include "core/date.h"

#include <QList>
#include <QString>

namespace pelko {

struct TranscriptSegment;

// "[#12 00:01:05–00:01:10 p.3 | Speaker 1] Hello": the id, the times (the end only after a start), the page and
// the speaker when present, then the text exactly as stored.
QString promptLine(const TranscriptSegment &segment);
// The prompt lines joined by line feeds, none after the last.
QString promptTranscript(const QList<TranscriptSegment> &segments);
// "2025-03-14 (Friday)".
QString weekdayDateText(Date date);
// The 25 days from three before the date's day to 21 after it, "2025-03-11 Tue, 2025-03-12 Wed, …".
QString weekdayCalendarText(Date date);

} // namespace pelko

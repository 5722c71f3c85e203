#pragma once
// The text forms in which a transcript and dates go into prompts. The summary, the chat context and the event
// and timetable prompts all use these, so that a model sees one shape everywhere. Safe from any thread; the
// date texts read the process's current time zone.
#include "core/date.h"

#include <QList>
#include <QString>
#include <memory>

#include <unicode/uversion.h>

U_NAMESPACE_BEGIN
class SimpleDateFormat;
U_NAMESPACE_END

namespace pelko {

struct TranscriptSegment;

// "[#12 00:01:05–00:01:10 p.3 | Speaker 1] Hello": the id, the times (the end only after a start), the page and
// the speaker when present, then the text exactly as stored.
QString promptLine(const TranscriptSegment &segment);
// The prompt lines joined by line feeds, none after the last.
QString promptTranscript(const QList<TranscriptSegment> &segments);
// A formatter of the LDML `pattern` with English names whatever the user's language (en_US_POSIX), the Gregorian
// calendar and the process's current time zone; nothing when ICU refuses the pattern. Not to be shared between
// threads.
std::unique_ptr<icu::SimpleDateFormat> promptDateFormatter(QStringView pattern);
QString promptDateText(const icu::SimpleDateFormat &formatter, Date date);
// "2025-03-14 (Friday)".
QString weekdayDateText(Date date);
// The 25 days from three before the date's day to 21 after it, "2025-03-11 Tue, 2025-03-12 Wed, …".
QString weekdayCalendarText(Date date);

} // namespace pelko

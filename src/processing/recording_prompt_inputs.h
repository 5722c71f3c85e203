#pragma once
// What language-model prompts are told about the library's recordings: where a transcript comes from. Reads the
// record and changes nothing. Main thread.
#include "model/transcript_segment.h"

#include <QList>
#include <QString>

namespace pelko {

class MeetingProject;

// The one-line description of the transcript's source, e.g. "Audio, file: talk.m4a, automatic speech recognition
// (cloud), 12 segments, has timestamps".
QString sourceDescription(const MeetingProject &project, const QList<TranscriptSegment> &segments);

} // namespace pelko

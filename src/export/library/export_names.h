#pragma once
// The names inside a library export: the minute stamp of the export and of each recording folder, the sanitiser
// that turns a user's title into one path component, and the line form of transcript.txt and translation.txt.
#include "core/date.h"

#include <QString>

namespace pelko {

class MeetingProject;
struct TranscriptSegment;

// "2026-11-05 09.07" in the current time zone, whatever the in-app language.
QString exportStamp(Date date);
// One path component: the characters that file systems or shells treat specially become spaces, the ends are
// trimmed, leading dots go, then at most `limit` user-perceived characters are kept. May be empty.
QString exportSafeName(const QString &text, qsizetype limit);
// The creation stamp, then a space and the display title's safe name (60 characters) when that is not empty.
QString recordingFolderName(const MeetingProject &project);
// "[00:01:05] Ann: text": the time and the speaker only when the segment has them.
QString transcriptExportLine(const TranscriptSegment &segment, const QString &text);
// Whether a recording part's file name (synced from other devices) names a file directly inside the recording's
// folder: not empty, no leading ".", no "/", "\" or NUL.
bool isPlainPartFileName(const QString &name);

} // namespace pelko

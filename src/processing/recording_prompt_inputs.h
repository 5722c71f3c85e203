#pragma once
// What language-model prompts are told about the library's recordings: where a transcript comes from, the course
// folders with a few example recordings each, and the new folder names already suggested for unfiled recordings.
// They read the store and the user defaults and change nothing. Main thread.
#include "courses/category_suggester.h"
#include "model/transcript_segment.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace pelko {

class LibraryStore;
class MeetingProject;

// The one-line description of the transcript's source, e.g. "Audio, file: talk.m4a, automatic speech recognition
// (cloud), 12 segments, has timestamps".
QString sourceDescription(const MeetingProject &project, const QList<TranscriptSegment> &segments);

// The course folders in their order, each with examples from its five newest recordings outside the bin, never the
// recording being filed. No folders, or a store that cannot be read, give none; recordings that cannot be read
// give folders without examples. Course filing reads the same list from its own folder, which must not reach up
// here, so the list is built there.
QList<CategorySuggester::Candidate> folderCandidates(const MeetingProject &filing, LibraryStore &context);

// The course names suggested for unfiled recordings outside the bin, newest recording first, each name once
// whatever its letter case (the newest spelling kept). Not capped; the prompt takes what it needs.
QStringList pendingFolderNames(LibraryStore &context);

} // namespace pelko

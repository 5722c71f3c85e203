#pragma once
// A finished recording as the walks give a library: a short transcript of two lines and a summary with an overview,
// so its page opens on the summary and its chat offers the questions of a summarised recording.
#include "library/library_store.h"
#include "model/meeting_project.h"
#include "model/meeting_summary.h"
#include "model/transcript_segment.h"

#include <QString>
#include <memory>

namespace pelko::test {

inline MeetingProject *finishedRecording(LibraryStore &store, const QString &title)
{
    using namespace Qt::StringLiterals;
    MeetingProject *project = store.insert(std::make_unique<MeetingProject>(title, SourceKind::recording));
    project->setStatusRaw(u"completed"_s);
    project->setProgress(1.0);
    project->setDurationSeconds(7.0);
    project->setTranscript(
        {TranscriptSegment{.id = 0, .start = 1.0, .end = 4.0, .text = u"We plan the release today."_s},
         TranscriptSegment{.id = 1, .start = 5.0, .end = 7.0, .text = u"The beta goes out on Friday."_s}});
    MeetingSummary summary;
    summary.overview = u"We planned the release."_s;
    project->setSummary(summary);
    return project;
}

} // namespace pelko::test

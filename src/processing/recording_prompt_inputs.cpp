#include "processing/recording_prompt_inputs.h"

#include "courses/course_auto_file.h"
#include "library/library_store.h"
#include "processing/processing_coordinator.h"

#include <QSet>

using namespace Qt::StringLiterals;

namespace pelko {

namespace recording_prompt_inputs_detail {

QList<MeetingProject *> newestFirst(LibraryStore &context)
{
    const RecordQuery query{{}, {SortOrder::by(MeetingProject::Property::createdAt, false)}};
    return context.fetchProjects(query).value_or(QList<MeetingProject *>());
}

} // namespace recording_prompt_inputs_detail

QString sourceDescription(const MeetingProject &project, const QList<TranscriptSegment> &segments)
{
    const SourceKind kind = project.sourceKind();
    QStringList phrases{kind.title()};
    if (const auto fileName = project.sourceFileName())
        phrases.append(u"file: "_s + *fileName);
    if (kind.isMedia()) {
        const QString engine =
            project.transcriptionEngineRaw() == u"cloud"_s ? u"cloud"_s : u"on-device, no speaker labels"_s;
        phrases.append(u"automatic speech recognition ("_s + engine + u')');
    }
    phrases.append(QString::number(segments.size()) + u" segments"_s);
    phrases.append(TranscriptSegment::hasTimestamps(segments) ? u"has timestamps"_s : u"no timestamps"_s);
    return phrases.join(u", "_s);
}

QList<FolderCandidate> folderCandidates(const MeetingProject &filing, LibraryStore &context)
{
    return CategorySuggester::candidates(filing, context);
}

QStringList pendingFolderNames(LibraryStore &context)
{
    QStringList names;
    QSet<QString> seen;
    for (const MeetingProject *recording : recording_prompt_inputs_detail::newestFirst(context)) {
        if (!ProcessingCoordinator::isUnfiledLive(*recording))
            continue;
        const QString name = CourseAutoFile::suggestedCourse(recording->id()).value_or(QString());
        if (name.isEmpty() || seen.contains(name.toLower()))
            continue;
        seen.insert(name.toLower());
        names.append(name);
    }
    return names;
}

QString suggestedCourseKey(const QUuid &recordingID)
{
    return CourseAutoFile::suggestedCourseKey(recordingID);
}

} // namespace pelko

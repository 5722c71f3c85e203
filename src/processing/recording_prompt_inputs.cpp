#include "processing/recording_prompt_inputs.h"

#include "courses/course_auto_file.h"
#include "library/library_store.h"
#include "model/meeting_project.h"
#include "processing/processing_coordinator.h"

#include <QSet>

using namespace Qt::StringLiterals;

namespace pelko {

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

QList<CategorySuggester::Candidate> folderCandidates(const MeetingProject &filing, LibraryStore &context)
{
    return CategorySuggester::candidates(filing, context);
}

QStringList pendingFolderNames(LibraryStore &context)
{
    QStringList names;
    QSet<QString> seen;
    const RecordQuery newestFirst{{}, {SortOrder::by(MeetingProject::Property::createdAt, false)}};
    for (const MeetingProject *recording : context.fetchProjects(newestFirst).value_or(QList<MeetingProject *>())) {
        if (!ProcessingCoordinator::isUnfiledLive(*recording))
            continue;
        const std::optional<QString> name = CourseAutoFile::suggestedCourse(recording->id());
        if (!name || seen.contains(name->toLower()))
            continue;
        seen.insert(name->toLower());
        names.append(*name);
    }
    return names;
}

} // namespace pelko

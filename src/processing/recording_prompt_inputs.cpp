#include "processing/recording_prompt_inputs.h"

#include "core/bilingual_text.h"
#include "core/grapheme_text.h"
#include "core/settings.h"
#include "core/stored_json.h"
#include "library/library_store.h"
#include "model/course_category.h"
#include "processing/processing_coordinator.h"

#include <QSet>

using namespace Qt::StringLiterals;

namespace pelko {

namespace recording_prompt_inputs_detail {

// Enough of a card summary to tell one recording of a folder from another, and no more prompt than that.
constexpr qsizetype kExampleSummaryCharacters = 120;
constexpr qsizetype kExamplesPerFolder = 5;

QList<MeetingProject *> newestFirst(LibraryStore &context)
{
    const RecordQuery query{{}, {SortOrder::by(MeetingProject::Property::createdAt, false)}};
    return context.fetchProjects(query).value_or(QList<MeetingProject *>());
}

QString exampleLine(const MeetingProject &project)
{
    const QString title = project.title().isEmpty() ? appLocalized(u"未命名"_s) : project.title();
    const QString card = project.cardSummary().value_or(QString()).trimmed();
    if (card.isEmpty())
        return title;
    return title + u" — "_s + graphemePrefix(card, kExampleSummaryCharacters);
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
    namespace detail = recording_prompt_inputs_detail;
    const RecordQuery byOrder{{}, {SortOrder::by(CourseCategory::Property::sortIndex)}};
    const auto folders = context.fetchCategories(byOrder);
    if (!folders || folders->isEmpty())
        return {};
    const QList<MeetingProject *> recordings = detail::newestFirst(context);
    const QUuid filingID = filing.id();
    QList<FolderCandidate> candidates;
    for (const CourseCategory *folder : *folders) {
        FolderCandidate candidate{folder->id(), folder->name(), {}};
        for (const MeetingProject *recording : recordings) {
            if (candidate.examples.size() == detail::kExamplesPerFolder)
                break;
            if (recording->categoryID() == folder->id() && !recording->deletedAt() && recording->id() != filingID)
                candidate.examples.append(detail::exampleLine(*recording));
        }
        candidates.append(candidate);
    }
    return candidates;
}

QStringList pendingFolderNames(LibraryStore &context)
{
    QStringList names;
    QSet<QString> seen;
    for (const MeetingProject *recording : recording_prompt_inputs_detail::newestFirst(context)) {
        if (!ProcessingCoordinator::isUnfiledLive(*recording))
            continue;
        const QString name = Settings::standard().stringValue(suggestedCourseKey(recording->id())).value_or(QString());
        if (name.isEmpty() || seen.contains(name.toLower()))
            continue;
        seen.insert(name.toLower());
        names.append(name);
    }
    return names;
}

QString suggestedCourseKey(const QUuid &recordingID)
{
    return u"autoFile.suggest."_s + uuidText(recordingID);
}

} // namespace pelko

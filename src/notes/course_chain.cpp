/*
 * Finds the recordings of a course and turns them into chapter lists and joined notes documents.
 * chain() and earlierRecordings() both go through courseRecordings(), which sets the order and
 * leaves out the trash, and both hand out weak pointers. Position in that list ties a recording to
 * its chapter: one deleted since then still yields a chapter, so the number of chapters matches
 * the number save() later splits by.
 */
#include "notes/course_chain.h"

#include "core/bilingual_text.h"
#include "library/library_store.h"
#include "core/settings.h"
#include "model/document/notes_base.h"
#include "model/meeting_project.h"
#include "recording/recording_controller_view.h"

using namespace Qt::StringLiterals;

namespace pelko::ChainedNotes {

namespace course_chain_detail {

// The course's recordings not in the trash, oldest first; a failed fetch gives none.
QList<MeetingProject *> courseRecordings(const QUuid &category, LibraryStore &context)
{
    using Property = MeetingProject::Property;
    const RecordQuery query{RecordFilter::where(Property::categoryID, RecordFilter::Op::equal, category),
                            {SortOrder::by(Property::createdAt)}};
    QList<MeetingProject *> fetched = context.fetchProjects(query).value_or(QList<MeetingProject *>());
    // The query filters on the category alone, so trashed recordings are dropped here. removeIf
    // keeps the order by creation time.
    fetched.removeIf([&](const MeetingProject *recording) {
        return recording->categoryID() != category || recording->deletedAt().has_value();
    });
    return fetched;
}

Recordings held(const QList<MeetingProject *> &recordings)
{
    Recordings result;
    result.reserve(recordings.size());
    for (MeetingProject *recording : recordings)
        result.append(recording);
    return result;
}

} // namespace

bool isRecording(const MeetingProject &recording)
{
    const RecordingControllerView *controller = RecordingControllerView::current();
    if (!controller || !controller->isActive())
        return false;
    const MeetingProject *project = controller->project();
    // Matched by id, not by address; an active controller without a project counts as not
    // recording.
    return project && project->id() == recording.id();
}

std::optional<Recordings> chain(const MeetingProject &recording, LibraryStore &context)
{
    // An unset setting counts as off. The setting and the category are both checked before the
    // store is asked for anything.
    const bool chained = Settings::standard().boolValue(kChainedSetting.toString()).value_or(false);
    if (!chained && !isRecording(recording))
        return std::nullopt;
    const std::optional<QUuid> category = recording.categoryID();
    if (!category)
        return std::nullopt;
    const QList<MeetingProject *> recordings = course_chain_detail::courseRecordings(*category, context);
    if (recordings.size() < 2)
        return std::nullopt;
    // A recording in the trash can still carry its category but is missing from the list, so it
    // gets no chain even when two others remain.
    const bool included = std::ranges::any_of(
        recordings, [&](const MeetingProject *member) { return member->id() == recording.id(); });
    if (!included)
        return std::nullopt;
    return course_chain_detail::held(recordings);
}

Recordings earlierRecordings(const QUuid &category, Date before, const std::optional<QString> &excluding,
                             LibraryStore &context)
{
    QList<MeetingProject *> recordings = course_chain_detail::courseRecordings(category, context);
    // QUuid::toString writes lower case, so the given id is lowered to match. It must come without
    // braces, or it matches nothing and no recording is left out.
    const std::optional<QString> excluded = excluding ? std::optional(excluding->toLower()) : std::nullopt;
    recordings.removeIf([&](const MeetingProject *recording) {
        return !(recording->createdAt() < before)
            || (excluded && recording->id().toString(QUuid::WithoutBraces) == *excluded);
    });
    return course_chain_detail::held(recordings);
}

QString chapterTitle(qint64 index, const MeetingProject *recording)
{
    // A null recording and a blank title both fall through to the number: index 0 gives "Class 1".
    if (recording) {
        if (const QString title = recording->displayTitle().trimmed(); !title.isEmpty())
            return title;
    }
    const QString number = QString::number(index + 1);
    return bilingualText(u"第 "_s + number + u" 次课"_s, LocalizedText(u"Class %@"_s, {number}));
}

QString chapterDate(const MeetingProject &recording)
{
    return chapterDate(recording.createdAt());
}

std::vector<Chapter> chapters(const Recordings &recordings)
{
    std::vector<Chapter> result;
    result.reserve(size_t(recordings.size()));
    for (qsizetype i = 0; i < recordings.size(); ++i) {
        const MeetingProject *recording = recordings[i];
        // A deleted recording keeps its place with a null id and an empty date, so the indexes of
        // later chapters don't shift.
        result.push_back({recording ? recording->id() : QUuid(), i, chapterTitle(i, recording),
                          recording ? chapterDate(*recording) : QString()});
    }
    return result;
}

SummaryDocument joinedDocument(const Recordings &recordings)
{
    std::vector<Part> parts;
    parts.reserve(size_t(recordings.size()));
    for (qsizetype i = 0; i < recordings.size(); ++i) {
        const MeetingProject *recording = recordings[i];
        parts.push_back({chapterTitle(i, recording), recording ? recording->notesDocument() : std::nullopt});
    }
    return joinedDocument(parts);
}

SummaryDocument restoringHeadings(const std::vector<DocBlock> &blocks, const Recordings &recordings,
                                  const NotesBase *base, const std::optional<Part> &current)
{
    std::vector<Part> parts;
    for (qsizetype i = 0; i < recordings.size(); ++i) {
        const MeetingProject *recording = recordings[i];
        std::optional<SummaryDocument> notes = base ? base->baseDocument(recording) : std::nullopt;
        if (!notes && recording)
            notes = recording->notesDocument();
        parts.push_back({chapterTitle(i, recording), std::move(notes)});
    }
    // Goes after all the recordings, matching saveWithCurrent(), which takes the last chapter as
    // the live notes.
    if (current)
        parts.push_back(*current);
    // One entry for each part, in the same order and empty where no notes are known, because the
    // chapters that come back are matched to the parts by index.
    std::vector<std::vector<DocBlock>> lastKnown;
    for (const Part &part : parts)
        lastKnown.push_back(part.document ? part.document->blocks : std::vector<DocBlock>());
    std::vector<std::vector<DocBlock>> chapterBlocks = splitRestoringHeadings(blocks, lastKnown);
    // Titles stay and only the contents are replaced, so joinedDocument() gets a title for every
    // chapter, whatever became of its heading in the edited blocks. A chapter without blocks
    // becomes an empty document, not an absent one.
    for (size_t i = 0; i < parts.size(); ++i)
        parts[i].document = SummaryDocument{.blocks = std::move(chapterBlocks[i])};
    return joinedDocument(parts);
}

} // namespace pelko::ChainedNotes

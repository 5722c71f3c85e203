// Putting a recording into a course folder and taking it out again: the one filing step, the course-based title,
// the undo, and accepting (and taking back) a suggested course.
#include "courses/course_auto_file.h"

#include "core/bilingual_text.h"
#include "core/clock.h"
#include "library/library_store.h"
#include "model/course_category.h"
#include "model/document/chained_notes.h"
#include "model/meeting_project.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace pelko {

void CourseAutoFile::file(MeetingProject &project, CourseCategory &folder, const QString &courseTitle,
                          bool createdFolder, bool verified, LibraryStore &context)
{
    const QUuid id = project.id();
    Record filing{folder.id(), courseTitle, createdFolder, std::nullopt, false, verified};
    project.setCategoryID(folder.id());
    project.setSuggestedCategoryID(std::nullopt);
    if (usesCourseTitles()) {
        filing.previousTitle = project.title();
        filing.renamed = true;
        project.setTitle(CourseAutoFile::courseTitle(folder.name(), project, folder.id(), context));
        project.setIsAutoTitle(false);
    }
    project.setUpdatedAt(Clock::shared().now());
    (void)context.save();
    setRecord(filing, id);
    setSuggestedCourse(std::nullopt, id);
    SuggestState state = suggestState(id);
    state.filedInto = folder.id();
    if (createdFolder)
        state.course = folder.name();
    setSuggestState(state, id);
}

QString CourseAutoFile::courseTitle(const QString &course, const MeetingProject &project, const QUuid &folderID,
                                    LibraryStore &context)
{
    // The recording is already in the folder and counts itself.
    qint64 number = 0;
    for (const MeetingProject *recording : context.fetchProjects().value_or(QList<MeetingProject *>())) {
        if (recording->categoryID() == folderID && !recording->deletedAt()
            && recording->createdAt() <= project.createdAt())
            ++number;
    }
    const QString n = QString::number(std::max<qint64>(number, 1));
    const QString date = ChainedNotes::chapterDate(project.createdAt());
    return bilingualText(course + u" · 第 "_s + n + u" 次 · "_s + date,
                         LocalizedText(u"%@ · Class %@ · %@"_s, {course, n, date}));
}

void CourseAutoFile::undo(MeetingProject &project, LibraryStore &context, const std::optional<QString> &title)
{
    const QUuid id = project.id();
    const std::optional<Record> filing = record(id);
    if (!filing)
        return;
    // A recording the user has meanwhile moved elsewhere keeps its folder.
    if (project.categoryID() == filing->categoryID)
        project.setCategoryID(std::nullopt);
    if (filing->renamed) {
        if (title && !title->isEmpty()) {
            project.setTitle(*title);
            project.setIsAutoTitle(false);
        } else if (filing->previousTitle) {
            project.setTitle(*filing->previousTitle);
            project.setIsAutoTitle(true);
        }
    }
    project.setUpdatedAt(Clock::shared().now());
    removeCreatedFolderIfUnused(*filing, context, id);
    setRecord(std::nullopt, id);
    (void)context.save();
}

void CourseAutoFile::removeCreatedFolderIfUnused(const Record &record, LibraryStore &context, const QUuid &keeping)
{
    if (!record.createdFolder)
        return;
    // Recordings in the bin count: restoring one puts it back into its folder.
    for (const MeetingProject *recording : context.fetchProjects().value_or(QList<MeetingProject *>())) {
        if (recording->id() != keeping && recording->categoryID() == record.categoryID)
            return;
    }
    if (CourseCategory *folder = context.category(record.categoryID))
        context.remove(folder);
}

std::optional<CourseAutoFile::Acceptance> CourseAutoFile::acceptSuggestedCourse(MeetingProject &project,
                                                                                LibraryStore &context)
{
    const std::optional<QString> course = suggestedCourse(project.id());
    if (!course)
        return std::nullopt;
    QList<MeetingProject *> recordings = recordingsSuggested(*course, context);
    const QUuid accepting = project.id();
    if (std::none_of(recordings.begin(), recordings.end(),
                     [&](const MeetingProject *recording) { return recording->id() == accepting; }))
        recordings.append(&project);
    // Course-based titles number the classes in the order they were recorded.
    std::stable_sort(recordings.begin(), recordings.end(), [](const MeetingProject *a, const MeetingProject *b) {
        return a->createdAt() < b->createdAt();
    });

    const QList<CourseCategory *> folders = foldersInOrder(context);
    TimetableCourse named;
    named.title = *course;
    named.start = 0;
    named.end = 0;
    CourseCategory *folder = matchingFolder(named, folders);
    const bool created = folder == nullptr;
    if (created) {
        // After the last folder: folders are listed by sortIndex.
        std::optional<qint64> last;
        for (const CourseCategory *existing : folders)
            last = std::max(last.value_or(existing->sortIndex()), existing->sortIndex());
        const qint64 sortIndex = last ? *last + 1 : 0;
        folder = context.insert(std::make_unique<CourseCategory>(*course, sortIndex));
    }
    // The user said yes: these filings are not questioned again.
    Acceptance acceptance{folder->name(), {}};
    for (MeetingProject *recording : recordings) {
        file(*recording, *folder, *course, created, true, context);
        acceptance.recordings.append(recording);
    }
    return acceptance;
}

void CourseAutoFile::undoAcceptance(const QList<QPointer<MeetingProject>> &recordings, const QString &course,
                                    LibraryStore &context)
{
    // Newest first, so that the last undo, the oldest recording's, finds the created folder empty and removes it.
    for (auto it = recordings.crbegin(); it != recordings.crend(); ++it) {
        MeetingProject *recording = *it;
        if (!isLive(recording, &context))
            continue;
        const QUuid id = recording->id();
        undo(*recording, context, std::nullopt);
        SuggestState state = suggestState(id);
        state.filedInto.reset();
        setSuggestState(state, id);
        setSuggestedCourse(course, id);
    }
}

} // namespace pelko

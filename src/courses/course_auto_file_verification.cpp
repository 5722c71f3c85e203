// Confirming or taking back a timetable filing once the recording's summary says what it is about.
#include "courses/category_suggester.h"
#include "courses/course_auto_file.h"

#include "ai/llm_client.h"
#include "library/library_store.h"
#include "model/course_category.h"
#include "model/meeting_project.h"
#include "model/meeting_summary.h"

#include <QPointer>

namespace pelko {

namespace course_auto_file_verification_detail {

bool isAlive(const MeetingProject *project, LibraryStore *context)
{
    return project && context && project->context() && !context->isRemoved(*project);
}

} // namespace course_auto_file_verification_detail

QCoro::Task<> CourseAutoFile::verifyAfterSummary(MeetingProject *project, MeetingSummary summary,
                                                 std::optional<QString> suggestedTitle,
                                                 std::shared_ptr<LLMClient> client, LibraryStore *context)
{
    namespace detail = course_auto_file_verification_detail;
    const QPointer<MeetingProject> recording(project);
    const QPointer<LibraryStore> store(context);
    if (!detail::isAlive(recording, store))
        co_return;
    const QUuid id = recording->id();
    std::optional<Record> filing = record(id);
    if (!filing || filing->verified)
        co_return;
    if (recording->categoryID() != filing->categoryID) {
        // The user moved it, or it left the folder: there is no filing left to question.
        setRecord(std::nullopt, id);
        co_return;
    }

    CategorySuggester::Candidate candidate{filing->categoryID, filing->courseTitle, {}};
    for (const CategorySuggester::Candidate &folder : CategorySuggester::candidates(*recording, *store)) {
        if (folder.id == filing->categoryID) {
            candidate = folder;
            break;
        }
    }
    const std::optional<bool> fits =
        co_await CategorySuggester::verify(recording->title(), std::move(summary), candidate, std::move(client));

    // The model took its time; the user may have deleted or moved the recording meanwhile.
    if (!detail::isAlive(recording, store) || recording->categoryID() != filing->categoryID)
        co_return;
    if (fits.value_or(true)) {
        filing->verified = true;
        setRecord(filing, id);
    } else {
        undo(*recording, *store, suggestedTitle);
    }
}

void CourseAutoFile::undo(MeetingProject &project, LibraryStore &context, const std::optional<QString> &title)
{
    const QUuid id = project.id();
    const std::optional<Record> filing = record(id);
    if (!filing)
        return;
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
    project.touch();
    removeCreatedFolderIfUnused(*filing, context, id);
    setRecord(std::nullopt, id);
    (void)context.save();
}

void CourseAutoFile::removeCreatedFolderIfUnused(const Record &record, LibraryStore &context, const QUuid &keeping)
{
    if (!record.createdFolder)
        return;
    for (const MeetingProject *recording : context.fetchProjects().value_or(QList<MeetingProject *>())) {
        if (recording->id() != keeping && recording->categoryID() == record.categoryID)
            return;
    }
    if (CourseCategory *folder = context.category(record.categoryID))
        context.remove(folder);
}

} // namespace pelko

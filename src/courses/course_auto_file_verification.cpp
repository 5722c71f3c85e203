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

bool CourseAutoFile::isLive(const MeetingProject *project, const LibraryStore *context)
{
    return project && context && project->context() && !context->isRemoved(*project);
}

QCoro::Task<> CourseAutoFile::verify(MeetingProject *project, MeetingSummary summary, std::optional<QString> aiTitle,
                                     std::shared_ptr<LLMClient> client, LibraryStore *context)
{
    const QPointer<MeetingProject> recording(project);
    const QPointer<LibraryStore> store(context);
    if (!isLive(recording, store))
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
    if (!isLive(recording, store) || recording->categoryID() != filing->categoryID)
        co_return;
    if (fits.value_or(true)) {
        filing->verified = true;
        setRecord(filing, id);
    } else {
        undo(*recording, *store, aiTitle);
    }
}

} // namespace pelko

// AI folder filing: the last step of a completed run, which leaves a suggestion and never moves the recording.
#include "processing/processing_coordinator.h"

#include "ai/llm_client.h"
#include "courses/category_suggester.h"
#include "courses/course_auto_file.h"
#include "library/library_store.h"
#include "model/meeting_project.h"
#include "model/meeting_summary.h"
#include "processing/processing_run.h"

namespace pelko {

QCoro::Task<> ProcessingCoordinator::fileIntoFolderByAI(MeetingProject *project, LibraryStore *context,
                                                        MeetingSummary summary, std::shared_ptr<LLMClient> client)
{
    const QPointer<MeetingProject> recording(project);
    const QPointer<LibraryStore> store(context);
    if (!ProcessingRun::isAlive(recording, store) || recording->categoryID())
        co_return;
    const QUuid id = recording->id();
    // The user has spoken for this recording: a dismissed suggestion, or a folder (or none) chosen by hand.
    if (CourseAutoFile::suggestState(id).dismissed || CourseAutoFile::isUserPicked(id))
        co_return;
    QList<CategorySuggester::Candidate> candidates = CategorySuggester::candidates(*recording, *store);
    std::optional<QString> suggestedCourse = CourseAutoFile::suggestedCourse(id);
    // A course name is already proposed and there is no folder to choose: nothing to ask.
    if (suggestedCourse && candidates.isEmpty())
        co_return;
    QCoro::Task<std::optional<CategorySuggester::Suggestion>> asking =
        CategorySuggester::suggest(recording->title(), std::move(summary), std::move(candidates),
                                   std::move(suggestedCourse), std::move(client), *store);
    const std::optional<CategorySuggester::Suggestion> suggestion = co_await std::move(asking);
    if (suggestion)
        CategorySuggester::apply(*suggestion, recording, store);
}

} // namespace pelko

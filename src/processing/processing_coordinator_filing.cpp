// AI folder filing: the last step of a completed run, which leaves a suggestion and never moves the recording.
#include "processing/processing_coordinator.h"

#include "ai/llm_client.h"
#include "courses/category_suggester.h"
#include "courses/course_auto_file.h"
#include "library/library_store.h"
#include "model/meeting_project.h"
#include "model/meeting_summary.h"
#include "processing/processing_run.h"
#include "processing/recording_prompt_inputs.h"

namespace pelko {

QCoro::Task<> ProcessingCoordinator::fileIntoFolderByAI(MeetingProject *project, LibraryStore *context,
                                                        MeetingSummary summary, std::shared_ptr<LLMClient> client)
{
    using Suggestion = CategorySuggester::Suggestion;
    const QPointer<MeetingProject> recording(project);
    const QPointer<LibraryStore> store(context);
    if (!ProcessingRun::isAlive(recording, store) || recording->categoryID())
        co_return;
    const QUuid id = recording->id();
    // The user has spoken for this recording: a dismissed suggestion, or a folder (or none) chosen by hand.
    if (CourseAutoFile::suggestState(id).dismissed || CourseAutoFile::isUserPicked(id))
        co_return;
    const QList<CategorySuggester::Candidate> candidates = folderCandidates(*recording, *store);
    // One course name per recording: once one was suggested, only existing folders are still worth asking about.
    const bool newFolderAllowed = !CourseAutoFile::suggestedCourse(id);
    if (!newFolderAllowed && candidates.isEmpty())
        co_return;

    const QString description = CategorySuggester::recordingDescription(recording->title(), summary);
    const QStringList pending = newFolderAllowed ? pendingFolderNames(*store) : QStringList();
    QList<ChatMessage> question;
    question.append(ChatMessage::system(CategorySuggester::filingSystemMessage(newFolderAllowed)));
    question.append(
        ChatMessage::user(CategorySuggester::filingUserMessage(candidates, pending, newFolderAllowed, description)));
    const LLMReply filing =
        co_await client->complete(std::move(question), true, CategorySuggester::kFilingMaxTokens, 0.0);
    if (!filing.value)
        co_return;

    std::optional<Suggestion> suggestion;
    if (const auto chosen = CategorySuggester::parseFolderChoice(*filing.value, candidates)) {
        // A wrong folder is worse than none, so a chosen folder must pass a stricter question of its own; failing
        // it leaves nothing, not even a new name from the first reply.
        QList<ChatMessage> strict;
        strict.append(ChatMessage::system(CategorySuggester::strictSystemMessage()));
        strict.append(ChatMessage::user(CategorySuggester::strictUserMessage(*chosen, description)));
        const LLMReply check =
            co_await client->complete(std::move(strict), true, CategorySuggester::kStrictMaxTokens, 0.0);
        if (check.value && CategorySuggester::parseFitCheck(*check.value).first)
            suggestion = Suggestion::existing(chosen->id);
    } else if (newFolderAllowed) {
        if (const auto name = CategorySuggester::parseNewFolder(*filing.value))
            suggestion = Suggestion::newFolder(*name);
    }

    // The user may have deleted or filed the recording while the model answered.
    if (!suggestion || !ProcessingRun::isAlive(recording, store) || recording->categoryID())
        co_return;
    if (suggestion->kind == Suggestion::Kind::existing)
        recording->setSuggestedCategoryID(suggestion->folderID);
    else
        CourseAutoFile::setSuggestedCourse(suggestion->name, id);
    (void)store->save();
}

} // namespace pelko

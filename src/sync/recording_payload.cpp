/*
 * Moves a recording between the live project and the payload the sync engine carries, and decides
 * when a project may be pushed. The constructor takes a snapshot through the project's getters;
 * apply writes one back through the matching setters. The two lists mirror each other, so a field
 * added to one belongs in the other as well, and in the JSON writer and reader.
 */
#include "sync/recording_payload.h"

#include "model/meeting_project.h"
#include "model/project_status.h"

namespace pelko {

// `v` is not in the list and keeps its default of 1; `local` stays empty unless the body fills it.
// The entries follow the header's order of declaration, since C++ initializes members in that
// order whatever the list says.
RecordingPayload::RecordingPayload(const MeetingProject &project, bool includeLocal)
    : title(project.title())
    , createdAt(project.createdAt())
    , updatedAt(project.updatedAt())
    , sourceKindRaw(project.sourceKindRaw())
    , sourceFileName(project.sourceFileName())
    , statusRaw(project.statusRaw())
    , statusMessage(project.statusMessage())
    , errorMessage(project.errorMessage())
    , summaryStyleRaw(project.summaryStyleRaw())
    , outputLanguageRaw(project.outputLanguageRaw())
    , speechLanguageRaw(project.speechLanguageRaw())
    , transcriptionEngineRaw(project.transcriptionEngineRaw())
    , summaryGeneratedAt(project.summaryGeneratedAt())
    , durationSeconds(project.durationSeconds())
    , cardSummary(project.cardSummary())
    , isAutoTitle(project.isAutoTitle())
    , searchText(project.searchText())
    , translationEnabled(project.translationEnabled())
    , translationLanguageRaw(project.translationLanguageRaw())
    , categoryID(project.categoryID())
    , suggestedCategoryID(project.suggestedCategoryID())
    , deletedAt(project.deletedAt())
    , summarySkipReason(project.summarySkipReason())
    , transcript(project.transcriptData())
    , summary(project.summaryData())
    , translation(project.translationData())
    , chat(project.chatData())
    , summaryDoc(project.summaryDocData())
    , notesDoc(project.notesDocData())
{
    // Filled by position, so the values must stand in the order LocalFields declares them. The two
    // token counts share a type: swapping them would compile and go unnoticed.
    if (includeLocal) {
        local = LocalFields{project.storedFileName(),     project.sourceFileSize(),    project.recordingPartsData(),
                            project.progress(),           project.summaryModel(),      project.summaryInputTokens(),
                            project.summaryOutputTokens(), project.summaryCostUSD()};
    }
}

// Absent optionals are handed to the setters like any other value, so an absent `deletedAt` or
// blob is written over what the project had. Only `local` is skipped when absent.
void apply(MeetingProject &project, const RecordingPayload &payload)
{
    project.setTitle(payload.title);
    project.setCreatedAt(payload.createdAt);
    project.setSourceKindRaw(payload.sourceKindRaw);
    project.setSourceFileName(payload.sourceFileName);
    project.setStatusRaw(payload.statusRaw);
    project.setStatusMessage(payload.statusMessage);
    project.setErrorMessage(payload.errorMessage);
    project.setSummaryStyleRaw(payload.summaryStyleRaw);
    project.setOutputLanguageRaw(payload.outputLanguageRaw);
    project.setSpeechLanguageRaw(payload.speechLanguageRaw);
    project.setTranscriptionEngineRaw(payload.transcriptionEngineRaw);
    project.setSummaryGeneratedAt(payload.summaryGeneratedAt);
    project.setDurationSeconds(payload.durationSeconds);
    project.setCardSummary(payload.cardSummary);
    project.setIsAutoTitle(payload.isAutoTitle);
    project.setSearchText(payload.searchText);
    project.setTranslationEnabled(payload.translationEnabled);
    project.setTranslationLanguageRaw(payload.translationLanguageRaw);
    project.setCategoryID(payload.categoryID);
    project.setSuggestedCategoryID(payload.suggestedCategoryID);
    project.setDeletedAt(payload.deletedAt);
    project.setSummarySkipReason(payload.summarySkipReason);
    project.setTranscriptData(payload.transcript);
    // Counting decodes the summary and every chat: only when those bytes change, or a count was never made.
    const bool recount = project.summaryData() != payload.summary || project.chatData() != payload.chat
                         || project.needsCountBackfill();
    project.setSummaryData(payload.summary);
    project.setTranslationData(payload.translation);
    project.setChatData(payload.chat);
    // Has to follow both setters, because the counts come from the project's own blobs. The
    // comparison has to precede them: afterwards old and new bytes would be equal. A payload that
    // differs only in its title does not by itself cause a recount.
    if (recount)
        project.refreshCounts();
    project.setSummaryDocData(payload.summaryDoc);
    project.setNotesDocData(payload.notesDoc);
    // A payload without local fields leaves the project's file name, parts, progress and cost as
    // they are.
    if (const auto &local = payload.local) {
        project.setStoredFileName(local->storedFileName);
        project.setSourceFileSize(local->sourceFileSize);
        project.setRecordingPartsData(local->recordingParts);
        project.setProgress(local->progress);
        project.setSummaryModel(local->summaryModel);
        project.setSummaryInputTokens(local->summaryInputTokens);
        project.setSummaryOutputTokens(local->summaryOutputTokens);
        project.setSummaryCostUSD(local->summaryCostUSD);
    }
    project.setUpdatedAt(payload.updatedAt);
}

bool isReadyToSync(const MeetingProject &project)
{
    const std::optional<ProjectStatus> status = ProjectStatus::fromRaw(project.statusRaw());
    if (!status)
        return false;
    // There is no default case, so a compiler that warns about unhandled enum values points here
    // when a status is added. One that is not listed reaches the final return and is not pushed.
    switch (status->value()) {
    case ProjectStatus::completed:
    case ProjectStatus::failed:
        return true;
    case ProjectStatus::analyzing:
        return project.hasTranscript();
    case ProjectStatus::imported:
    case ProjectStatus::extracting:
    case ProjectStatus::transcribing:
    case ProjectStatus::recording:
    case ProjectStatus::paused:
    case ProjectStatus::interrupted:
    case ProjectStatus::handedOff:
        break;
    }
    return false;
}

} // namespace pelko

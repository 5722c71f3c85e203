#pragma once
// The language-model side of course folders: what a filing question tells the model about a recording and the
// user's folders, and how its JSON replies are read. A suggestion is only ever a suggestion: apply() stores it as
// the recording's suggested folder or suggested course, and the user files the recording by accepting it on its
// card. Prompt builders and readers are pure; everything else runs on the main thread.
#include "ai/chat_message.h"
#include "ai/llm_failure.h"
#include "core/async_result.h"

#include <QCoroTask>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>
#include <QStringList>
#include <QUuid>
#include <memory>
#include <optional>
#include <utility>

namespace pelko {

class CourseCategory;
class LLMClient;
class LibraryStore;
class MeetingProject;
struct MeetingSummary;

class CategorySuggester
{
public:
    // One folder as the model sees it.
    struct Candidate {
        QUuid id;
        QString name;
        // Up to five lines about the folder's newest recordings.
        QStringList examples;
        bool operator==(const Candidate &) const = default;
    };

    // The model's choice: an existing folder, or the name of a new one for the recording's course.
    struct Suggestion {
        enum class Kind { existing, newFolder };
        Kind kind = Kind::existing;
        QUuid folderID;
        QString name;

        static Suggestion existing(const QUuid &id) { return {Kind::existing, id, {}}; }
        static Suggestion newFolder(const QString &name) { return {Kind::newFolder, {}, name}; }
        bool operator==(const Suggestion &) const = default;
    };

    // Reply limits of the two questions, and the confidence a choice needs in each of them.
    static constexpr int kFilingMaxTokens = 120;
    static constexpr int kStrictMaxTokens = 60;
    static constexpr double kAcceptedConfidence = 0.85;
    // A timetable filing is overturned only by a "does not fit" at least this sure.
    static constexpr double kOverturnConfidence = 0.7;
    // How many names already suggested the filing question lists.
    static constexpr qsizetype kPendingNamesInPrompt = 20;

    // Every folder in its order, with its five newest recordings outside the bin (never `excluding`) as examples.
    static QList<Candidate> candidates(const MeetingProject &excluding, LibraryStore &context);
    // The course names suggested for unfiled recordings outside the bin, newest recording first, each name once
    // whatever its letter case (the newest spelling kept).
    static QStringList namesAlreadySuggested(LibraryStore &context);

    // "Title: …", then "Topic: …", "Fields: …", "Overview: …" (1200 characters at most) and "Sections: …" (12
    // titles at most) where the summary has them.
    static QString recordingDescription(const QString &title, const MeetingSummary &summary);
    // "Folder: " + name, then the examples as "  - " lines or "(no recordings yet)".
    static QString folderBlock(const Candidate &candidate);
    // The blocks with a blank line between them.
    static QString folderList(const QList<Candidate> &candidates);

    // The filing question. With `newFolderAllowed` the model may also name a new course folder ("newFolder"), and
    // the names already suggested for other recordings (the first 20) are listed so that it reuses one.
    static QString filingSystemMessage(bool newFolderAllowed);
    static QString filingUserMessage(const QList<Candidate> &candidates, const QStringList &namesAlreadySuggested,
                                     bool newFolderAllowed, const QString &description);
    // The strict question about one folder.
    static QString strictSystemMessage();
    static QString strictUserMessage(const Candidate &candidate, const QString &description);

    // The candidate named exactly (letter case counts) by the reply's "category", when its "confidence" is at
    // least 0.85.
    static std::optional<Candidate> parseChoice(const QString &reply, const QList<Candidate> &candidates);
    // The reply's "newFolder" as one line of at most 30 characters; not "null", not ending in "." and without "。".
    static std::optional<QString> parseNewFolder(const QString &reply);
    // Whether the reply says "fits" with a confidence of at least 0.85, and that confidence (0 unless it fits).
    static std::pair<bool, double> parseStrictCheck(const QString &reply);

    // The whole filing decision for a processed recording: the filing question, and for a chosen folder the strict
    // question, which it must pass. A new folder name only while `suggestedCourse` is none. Nothing for any
    // failure or unusable reply; never an error.
    static QCoro::Task<std::optional<Suggestion>> suggest(QString title, MeetingSummary summary,
                                                          QList<Candidate> candidates,
                                                          std::optional<QString> suggestedCourse,
                                                          std::shared_ptr<LLMClient> client, LibraryStore &context);
    // Stores the suggestion on the recording, unless it is gone from the store or was filed meanwhile; saves.
    static void apply(const Suggestion &suggestion, MeetingProject *project, LibraryStore *context);

    // The strict question about a timetable filing: nothing when the model gives no verdict (a failed call, no
    // JSON, no "fits"), false only when it is at least 0.7 sure the recording does not fit.
    static QCoro::Task<std::optional<bool>> verify(QString title, MeetingSummary summary, Candidate candidate,
                                                   std::shared_ptr<LLMClient> client);

    // The backfill of a folder just created or renamed, for the sidebar and the timetable's course-folder offer:
    // once per folder, the model is asked which of the 80 newest unfiled, summarised recordings clearly belong in
    // it, and those get the folder as their suggested folder. Everything up to the question runs before this
    // returns; callers that do not wait hand the task to runDetached(). Signed out, or with nothing to list, the
    // folder stays open for a later try.
    static QCoro::Task<> backfill(CourseCategory &folder, LibraryStore &context);
    // True once the folder was backfilled; never removed.
    static QString backfillKey(const QUuid &folderID);
    // Not in the bin, not filed, no suggested folder, completed, summarised and not dismissed.
    static bool isBackfillCandidate(const MeetingProject &project);
    // The recording in one line: title, topic, the first three fields and 100 characters of its card summary.
    static QString backfillLine(const MeetingProject &project);
    // The indices of the lines the model matched with the folder, in the reply's order.
    static QCoro::Task<AsyncResult<QList<qsizetype>, LLMFailure>>
    requestBackfillMatches(QString folderName, QStringList lines, std::shared_ptr<LLMClient> client);
    // "R2", "r2", " R5 " or 2 name the second line; labels out of 1...count, repeated or unreadable are left out.
    static QList<qsizetype> parseMatches(const QJsonValue &matches, qsizetype count);

private:
    // The JSON object of a reply that may wrap it in prose or a code fence: from its first "{" to its last "}".
    static std::optional<QJsonObject> replyObject(const QString &reply);
    // A text kept byte for byte as a resource of this folder.
    static QString resourceText(const QString &name);
    static QList<ChatMessage> strictQuestion(const Candidate &candidate, const QString &description);
};

} // namespace pelko

#pragma once
// What filing a recording into a course folder leaves in the user defaults, per recording: the record of an
// automatic filing ("autoFile.<id>"), the state of its course suggestion ("autoFile.state.<id>"), the course name
// suggested for it ("autoFile.suggest.<id>") and whether the user chose its folder by hand
// ("autoFile.userPicked.<id>"); and the check of a timetable filing once the recording's summary exists. Keys end
// in the recording's upper-case UUID. Main thread.
#include <QCoroTask>
#include <QJsonObject>
#include <QString>
#include <QUuid>
#include <memory>
#include <optional>

namespace pelko {

class LibraryStore;
class LLMClient;
class MeetingProject;
struct MeetingSummary;

class CourseAutoFile
{
public:
    // What an automatic filing did to one recording.
    struct Record {
        // The folder the recording was filed into.
        QUuid categoryID;
        // The timetable course (or accepted course name) that caused the filing.
        QString courseTitle;
        // The folder was made for this filing.
        bool createdFolder = false;
        // The title the recording had before filing replaced it.
        std::optional<QString> previousTitle;
        // Filing gave the recording a course-based title.
        bool renamed = false;
        // Confirmed, and not questioned again.
        bool verified = false;

        QJsonObject toJson() const;
        // Nothing unless every required key is there with its type.
        static std::optional<Record> fromJson(const QJsonObject &object);
        bool operator==(const Record &) const = default;
    };

    // The course-suggestion state of one recording; the default is the empty state.
    struct SuggestState {
        // The folder a filing, an accepted suggestion or a hand-picked choice put the recording into.
        std::optional<QUuid> filedInto;
        // The name of a folder made by filing this recording.
        std::optional<QString> course;
        bool reshown = false;
        // The user turned a suggestion down; nothing is suggested for the recording again.
        bool dismissed = false;

        QJsonObject toJson() const;
        static std::optional<SuggestState> fromJson(const QJsonObject &object);
        bool operator==(const SuggestState &) const = default;
    };

    static QString recordKey(const QUuid &recordingID);
    static QString suggestStateKey(const QUuid &recordingID);
    static QString suggestedCourseKey(const QUuid &recordingID);
    static QString userPickedKey(const QUuid &recordingID);

    // Nothing when absent or unreadable.
    static std::optional<Record> record(const QUuid &recordingID);
    // Nothing removes the record.
    static void setRecord(const std::optional<Record> &record, const QUuid &recordingID);
    // The empty state when absent or unreadable.
    static SuggestState suggestState(const QUuid &recordingID);
    static void setSuggestState(const SuggestState &state, const QUuid &recordingID);
    // The course name suggested for the unfiled recording; nothing for none or an empty one.
    static std::optional<QString> suggestedCourse(const QUuid &recordingID);
    // An empty name, or none, removes the suggestion.
    static void setSuggestedCourse(const std::optional<QString> &name, const QUuid &recordingID);
    static bool isUserPicked(const QUuid &recordingID);

    // After a processing run stored a new summary: a timetable filing not yet verified, whose folder the recording
    // is still in, is put to the language model. A yes, or no usable answer, confirms it; a no undoes it, giving
    // the recording `suggestedTitle` when the filing had replaced its title. A filing the recording has left is
    // forgotten. Never fails; the project may be gone when it returns.
    static QCoro::Task<> verifyAfterSummary(MeetingProject *project, MeetingSummary summary,
                                            std::optional<QString> suggestedTitle, std::shared_ptr<LLMClient> client,
                                            LibraryStore *context);

    // Takes an automatic filing back: out of its folder unless the user moved it elsewhere, the title restored
    // when filing had replaced it (`title` first, else the earlier one), a folder made for it removed when no
    // other recording uses it, and the record dropped.
    static void undo(MeetingProject &project, LibraryStore &context, const std::optional<QString> &title);
    // Removes the folder that `record`'s filing created once no recording but `keeping` is in it (binned ones
    // count).
    static void removeCreatedFolderIfUnused(const Record &record, LibraryStore &context, const QUuid &keeping);
};

} // namespace pelko

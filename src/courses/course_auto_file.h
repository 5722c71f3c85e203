#pragma once
// Filing recordings into course folders by the timetable, and what filing leaves in the user defaults, per
// recording: the record of an automatic filing ("autoFile.<id>"), the state of its course suggestion
// ("autoFile.state.<id>"), the course name suggested for it ("autoFile.suggest.<id>") and whether the user chose its
// folder by hand ("autoFile.userPicked.<id>"). Keys end in the recording's upper-case UUID.
//
// Only the timetable files a recording without asking, and every such filing can be undone; everything else here
// (a course name after the stop, the library scan) is a proposal that the user accepts or dismisses on the card.
// Main thread; the user defaults are read and written synchronously.
#include "core/date.h"
#include "timetable/timetable.h"
#include "timetable/timetable_course.h"

#include <QCoroTask>
#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QPointer>
#include <QString>
#include <QUuid>
#include <memory>
#include <optional>

namespace pelko {

class CourseCategory;
class LibraryStore;
class LLMClient;
class MeetingProject;
struct MeetingSummary;

class CourseAutoFile
{
public:
    // A class's window opens this long before it starts.
    static constexpr qint64 kLeadInMinutes = 15;
    // Shorter recordings are never matched with a class.
    static constexpr double kShortestRecordingMinutes = 3;
    // A class must overlap the recording at least this long, and by this share of the shorter of (class length
    // and lead-in, recording length).
    static constexpr double kLeastOverlapMinutes = 10;
    static constexpr double kOverlapShare = 0.5;
    // A course title used as a suggested course is cut to this many characters.
    static constexpr qsizetype kLongestCourseName = 40;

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

    // What acceptSuggestedCourse() did: the folder's name and the recordings it filed, oldest first. The toast
    // that offers the undo outlives a recording the user deletes meanwhile, so the recordings are guarded.
    struct Acceptance {
        QString folderName;
        QList<QPointer<MeetingProject>> recordings;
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
    // Every stored, non-empty suggestion by recording: read from the store once, then kept up to date as
    // suggestions are written, so that counting them costs the suggestions there are, not the recordings.
    static const QHash<QUuid, QString> &suggestedCourses();
    // An empty name, or none, removes the suggestion.
    static void setSuggestedCourse(const std::optional<QString> &name, const QUuid &recordingID);
    static bool isUserPicked(const QUuid &recordingID);
    // Whether the recording is still one of the store's after a wait: neither deleted nor removed nor detached.
    static bool isLive(const MeetingProject *project, const LibraryStore *context);

    // Filing from the timetable runs while "autoFile.enabled" is not a stored false and the shared timetable store
    // holds a timetable.
    static bool isEnabled();
    // "autoFile.naming" is exactly "course": filing after the stop gives the recording the course-based title.
    static bool usesCourseTitles();

    // The user has just put the recording into `category` by hand (none: into no folder), and has already written
    // its categoryID: automatic filing leaves it alone from now on. The caller saves.
    static void recordUserChoice(MeetingProject &project, const std::optional<QUuid> &category);
    // The user turned the suggestion down: nothing is suggested for the recording again.
    static void dismissSuggestion(const QUuid &recordingID);
    // The unfiled recordings outside the bin whose suggested course is exactly `course` and that were not
    // dismissed, oldest first.
    static QList<MeetingProject *> recordingsSuggested(const QString &course, LibraryStore &context);

    // The class whose window (its start less the lead-in, to its end) holds the moment.
    static std::optional<TimetableCourse> courseAt(Date moment, const Timetable &timetable);
    // The class that overlaps the recording most, when it overlaps enough; the days of both ends are looked at.
    static std::optional<TimetableCourse> courseDuring(Date start, Date end, const Timetable &timetable);
    // The course's folder among `folders` (in the caller's order): the same name, else one holding its course
    // code, else a loose match of at least three letters or digits.
    static CourseCategory *matchingFolder(const TimetableCourse &course, const QList<CourseCategory *> &folders);

    // Right after the recording controller made a recording: into the folder of the class running now, title
    // unchanged, nothing saved, no folder made and no course suggested.
    static void fileAtStart(MeetingProject &project, LibraryStore &context);
    // When the recording stopped at `stoppedAt`: into the folder of the class it overlapped most, and the folder's
    // name for the "Added to" toast; a class without a folder becomes the suggested course instead.
    static std::optional<QString> fileFromTimetable(MeetingProject &project, Date stoppedAt, LibraryStore &context);
    // The one place that files a recording automatically: into `folder`, with the course-based title when the user
    // wants those, remembered so that it can be undone. Saves.
    static void file(MeetingProject &project, CourseCategory &folder, const QString &courseTitle, bool createdFolder,
                     bool verified, LibraryStore &context);
    // "Course · Class N · Date": N counts the recordings in the folder outside the bin up to this one.
    static QString courseTitle(const QString &course, const MeetingProject &project, const QUuid &folderID,
                               LibraryStore &context);
    // The user accepted the recording's suggested course: every recording waiting for it is filed, verified, into
    // its folder, made when there is none. Nothing without a suggested course.
    static std::optional<Acceptance> acceptSuggestedCourse(MeetingProject &project, LibraryStore &context);
    // Takes an acceptance back, newest first, and suggests the course on each recording again; recordings gone
    // from the store meanwhile are passed over.
    static void undoAcceptance(const QList<QPointer<MeetingProject>> &recordings, const QString &course,
                               LibraryStore &context);

    // The recordings the library scan has matched with the timetable, as upper-case UUID texts.
    static QString scannedKey();
    // One sweep over the library's recordings, for the home library whenever its list changes: a recording taken
    // out of the folder filing put it into gets that folder (or its course) suggested again, once; and while
    // filing is on, each unfiled recording is matched with the timetable once and gets the class's folder or
    // course as a suggestion. Never files, makes folders or renames; saves only when it suggested a folder.
    static void scanLibrary(const QList<MeetingProject *> &recordings, LibraryStore &context);

    // After a processing run stored a new summary: a timetable filing not yet verified, whose folder the recording
    // is still in, is put to the language model. A yes, or no usable answer, confirms it; a no undoes it, giving
    // the recording `aiTitle` when the filing had replaced its title. A filing the recording has left is
    // forgotten. Never fails; the project may be gone when it returns.
    static QCoro::Task<> verify(MeetingProject *project, MeetingSummary summary, std::optional<QString> aiTitle,
                                std::shared_ptr<LLMClient> client, LibraryStore *context);

    // Takes an automatic filing back: out of its folder unless the user moved it elsewhere, the title restored
    // when filing had replaced it (`title` first, else the earlier one), a folder made for it removed when no
    // other recording uses it, and the record dropped.
    static void undo(MeetingProject &project, LibraryStore &context, const std::optional<QString> &title);
    // Removes the folder that `record`'s filing created once no recording but `keeping` is in it (binned ones
    // count).
    static void removeCreatedFolderIfUnused(const Record &record, LibraryStore &context, const QUuid &keeping);

private:
    // Every folder by sortIndex; none when the store cannot be read.
    static QList<CourseCategory *> foldersInOrder(LibraryStore &context);
    // A course title as a suggested course: one line, trimmed, at most kLongestCourseName characters.
    static QString suggestedCourseName(const QString &title);
};

} // namespace pelko

// Which class a recording belongs to, which folder holds that class, and filing at a recording's start and stop.
#include "courses/course_auto_file.h"

#include "core/calendar.h"
#include "core/grapheme_text.h"
#include "core/space_trim.h"
#include "library/library_store.h"
#include "model/alphanumeric_text.h"
#include "model/course_category.h"
#include "model/meeting_project.h"
#include "timetable/course_keys.h"
#include "timetable/timetable_store.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace pelko {

namespace course_auto_file_timetable_detail {

struct Window {
    Date opens;
    Date closes;
};

// Minutes are added to the day's start as elapsed time, so a clock change that day moves the window with it.
Window window(Date dayStart, const TimetableCourse &course)
{
    return {dayStart.addingTimeInterval(double(course.start - CourseAutoFile::kLeadInMinutes) * 60.0),
            dayStart.addingTimeInterval(double(course.end) * 60.0)};
}

// The folder name compared for an exact match: spaces trimmed (not line breaks), lower-cased.
QString exactKey(const QString &name)
{
    return trimmedOfSpaces(name).toLower();
}

} // namespace course_auto_file_timetable_detail

std::optional<TimetableCourse> CourseAutoFile::courseAt(Date moment, const Timetable &timetable)
{
    namespace detail = course_auto_file_timetable_detail;
    const Date day = Calendar::current().startOfDay(moment);
    for (const TimetableCourse &course : timetable.coursesOn(day)) {
        const detail::Window window = detail::window(day, course);
        if (window.opens <= moment && moment < window.closes)
            return course;
    }
    return std::nullopt;
}

std::optional<TimetableCourse> CourseAutoFile::courseDuring(Date start, Date end, const Timetable &timetable)
{
    namespace detail = course_auto_file_timetable_detail;
    const double recordingMinutes = end.timeIntervalSince(start) / 60.0;
    if (recordingMinutes < kShortestRecordingMinutes)
        return std::nullopt;
    const Calendar calendar = Calendar::current();
    QList<Date> days{calendar.startOfDay(start)};
    // A recording across midnight meets the classes of both days.
    if (const Date last = calendar.startOfDay(end); last != days.first())
        days.append(last);
    std::optional<TimetableCourse> best;
    double bestOverlap = 0.0;
    for (const Date day : days) {
        for (const TimetableCourse &course : timetable.coursesOn(day)) {
            const detail::Window window = detail::window(day, course);
            const double overlap = std::min(window.closes, end).timeIntervalSince(std::max(window.opens, start)) / 60.0;
            // On equal overlap the class met first stays.
            if (overlap > bestOverlap) {
                best = course;
                bestOverlap = overlap;
            }
        }
    }
    if (!best)
        return std::nullopt;
    const double classMinutes = double(best->end - best->start + kLeadInMinutes);
    if (bestOverlap < kLeastOverlapMinutes || bestOverlap < kOverlapShare * std::min(classMinutes, recordingMinutes))
        return std::nullopt;
    return best;
}

CourseCategory *CourseAutoFile::matchingFolder(const TimetableCourse &course, const QList<CourseCategory *> &folders)
{
    namespace detail = course_auto_file_timetable_detail;
    const QString exact = detail::exactKey(course.title);
    for (CourseCategory *folder : folders) {
        if (detail::exactKey(folder->name()) == exact)
            return folder;
    }
    if (courseCode(course.title)) {
        const QString code = courseMatchKey(course.title).toLower();
        for (CourseCategory *folder : folders) {
            if (alphanumericKey(folder->name()).contains(code))
                return folder;
        }
    }
    // Short keys such as "ai" would be found inside almost any title.
    const QString title = alphanumericKey(course.title);
    if (graphemeCount(title) < 3)
        return nullptr;
    for (CourseCategory *folder : folders) {
        const QString name = alphanumericKey(folder->name());
        if (graphemeCount(name) >= 3 && (title.contains(name) || name.contains(title)))
            return folder;
    }
    return nullptr;
}

QList<CourseCategory *> CourseAutoFile::foldersInOrder(LibraryStore &context)
{
    return context.fetchCategories(RecordQuery{{}, {SortOrder::by(CourseCategory::Property::sortIndex)}})
        .value_or(QList<CourseCategory *>());
}

QString CourseAutoFile::suggestedCourseName(const QString &title)
{
    return graphemePrefix(QString(title).replace(u'\n', u' ').trimmed(), kLongestCourseName);
}

void CourseAutoFile::fileAtStart(MeetingProject &project, LibraryStore &context)
{
    if (!isEnabled() || project.categoryID())
        return;
    const std::optional<Timetable> &timetable = TimetableStore::shared().timetable();
    if (!timetable)
        return;
    const std::optional<TimetableCourse> course = courseAt(project.createdAt(), *timetable);
    if (!course)
        return;
    CourseCategory *folder = matchingFolder(*course, foldersInOrder(context));
    if (!folder)
        return;
    // The title stays: a course-based title waits for the stop, when the class is known for sure. The controller
    // saves the recording as it goes.
    const QUuid id = project.id();
    project.setCategoryID(folder->id());
    project.setSuggestedCategoryID(std::nullopt);
    setRecord(Record{folder->id(), course->title, false, std::nullopt, false, false}, id);
    SuggestState state = suggestState(id);
    state.filedInto = folder->id();
    setSuggestState(state, id);
}

std::optional<QString> CourseAutoFile::fileFromTimetable(MeetingProject &project, Date stoppedAt,
                                                         LibraryStore &context)
{
    if (!isEnabled() || project.categoryID() || isUserPicked(project.id()))
        return std::nullopt;
    const std::optional<Timetable> &timetable = TimetableStore::shared().timetable();
    if (!timetable)
        return std::nullopt;
    const std::optional<TimetableCourse> course = courseDuring(project.createdAt(), stoppedAt, *timetable);
    if (!course)
        return std::nullopt;
    if (CourseCategory *folder = matchingFolder(*course, foldersInOrder(context))) {
        file(project, *folder, course->title, false, false, context);
        return folder->name();
    }
    // No folder for the class yet: a proposal only, which the user accepts or dismisses on the card.
    const QString name = suggestedCourseName(course->title);
    if (!name.isEmpty())
        setSuggestedCourse(name, project.id());
    return std::nullopt;
}

} // namespace pelko

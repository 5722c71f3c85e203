#pragma once
// The orders of the review area, worked out afresh each time a list is drawn: courses by their position, sets
// newest first, each set filed under its course, the set list's course filter and its course sections, and
// action items by due date. Every sort is stable, so equal keys keep the order they were given in.
#include "model/action_item.h"
#include "review/review_set.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QUuid>
#include <optional>

namespace pelko {

class CourseCategory;
class MeetingProject;

class ReviewOrder
{
public:
    // Recording → its course (or none), for every recording given, those in the bin too.
    using RecordingCourses = QHash<QUuid, std::optional<QUuid>>;

    static RecordingCourses recordingCourses(const QList<MeetingProject *> &recordings);
    static QSet<QUuid> courseIDs(const QList<CourseCategory *> &courses);

    // Ascending sortIndex; negative positions come before 0.
    static QList<CourseCategory *> courses(QList<CourseCategory *> courses);
    // By created_at, latest first; a missing or unreadable time counts as the distant past.
    static QList<ReviewSet> setsNewestFirst(QList<ReviewSet> sets);
    // The course a set is listed under.
    static std::optional<QUuid> courseOf(const ReviewSet &set, const RecordingCourses &recordingCourses,
                                         const QSet<QUuid> &knownCourses);
    // Every set for an empty filter; else the sets of the course whose UUID text the filter is, none when the
    // filter is no UUID. The order given is kept.
    static QList<ReviewSet> setsForFilter(const QList<ReviewSet> &sets, const QString &filter,
                                          const RecordingCourses &recordingCourses, const QSet<QUuid> &knownCourses);
    // The set list's sections, or none for a flat list: always flat with a filter, and flat when no set falls
    // under one of the courses. `sets` newest first, `courses` in course order.
    static std::optional<QList<ReviewSetSection>> sections(const QString &filter, const QList<ReviewSet> &sets,
                                                           const QList<CourseCategory *> &courses,
                                                           const RecordingCourses &recordingCourses,
                                                           const QSet<QUuid> &knownCourses);
    // By the due-date text, compared as text; items without a due date first.
    static QList<ActionItem> actionItemsByDueDate(QList<ActionItem> items);
};

} // namespace pelko

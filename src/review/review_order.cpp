/*
 * Sorts, filters and groups review data on lists taken by value or const reference, so the
 * caller's own lists keep their order. recordingCourses and courseIDs build the two lookup tables
 * that courseOf, setsForFilter and sections take, so both must be built before sets are filed
 * under courses. setsForFilter narrows the list to a chosen course, while sections groups it only
 * when the filter is empty.
 */
#include "review/review_order.h"

#include "core/date.h"
#include "core/stored_json.h"
#include "model/course_category.h"
#include "model/meeting_project.h"
#include "review/review_dates.h"

#include <algorithm>

namespace pelko {

ReviewOrder::RecordingCourses ReviewOrder::recordingCourses(const QList<MeetingProject *> &recordings)
{
    // A recording without a course still gets an entry, one that holds nothing, which differs from
    // a recording that has no entry at all.
    RecordingCourses map;
    for (const MeetingProject *recording : recordings)
        map.insert(recording->id(), recording->categoryID());
    return map;
}

QSet<QUuid> ReviewOrder::courseIDs(const QList<CourseCategory *> &courses)
{
    QSet<QUuid> ids;
    for (const CourseCategory *course : courses)
        ids.insert(course->id());
    return ids;
}

QList<CourseCategory *> ReviewOrder::courses(QList<CourseCategory *> courses)
{
    std::stable_sort(courses.begin(), courses.end(), [](const CourseCategory *a, const CourseCategory *b) {
        return a->sortIndex() < b->sortIndex();
    });
    return courses;
}

QList<ReviewSet> ReviewOrder::setsNewestFirst(QList<ReviewSet> sets)
{
    // Parsed once per set rather than once per comparison.
    QList<std::pair<Date, ReviewSet>> keyed;
    keyed.reserve(sets.size());
    // Braced values are evaluated left to right, so createdAt is read before the set is moved
    // away.
    for (ReviewSet &set : sets)
        keyed.append({parseFlexibleISODate(set.createdAt).value_or(Date::distantPast()), std::move(set)});
    // Later dates come first, so sets on the distantPast fallback end up last.
    std::stable_sort(keyed.begin(), keyed.end(), [](const auto &a, const auto &b) { return a.first > b.first; });
    QList<ReviewSet> ordered;
    ordered.reserve(keyed.size());
    for (auto &entry : keyed)
        ordered.append(std::move(entry.second));
    return ordered;
}

std::optional<QUuid> ReviewOrder::courseOf(const ReviewSet &set, const RecordingCourses &recordingCourses,
                                           const QSet<QUuid> &knownCourses)
{
    return set.resolvedCategoryID(recordingCourses, knownCourses);
}

QList<ReviewSet> ReviewOrder::setsForFilter(const QList<ReviewSet> &sets, const QString &filter,
                                            const RecordingCourses &recordingCourses, const QSet<QUuid> &knownCourses)
{
    if (filter.isEmpty())
        return sets;
    const std::optional<QUuid> course = parseUuid(filter);
    if (!course)
        return {};
    QList<ReviewSet> selected;
    for (const ReviewSet &set : sets) {
        // A set without a course gives an empty optional, which never equals the filter's UUID, so
        // it is selected only by the empty filter.
        if (courseOf(set, recordingCourses, knownCourses) == course)
            selected.append(set);
    }
    return selected;
}

std::optional<QList<ReviewSetSection>> ReviewOrder::sections(const QString &filter, const QList<ReviewSet> &sets,
                                                             const QList<CourseCategory *> &courses,
                                                             const RecordingCourses &recordingCourses,
                                                             const QSet<QUuid> &knownCourses)
{
    if (!filter.isEmpty())
        return std::nullopt;
    QList<QUuid> courseOrder;
    for (const CourseCategory *course : courses)
        courseOrder.append(course->id());
    return reviewSetSections(sets, courseOrder, recordingCourses, knownCourses);
}

QList<ActionItem> ReviewOrder::actionItemsByDueDate(QList<ActionItem> items)
{
    // QString's operator< compares UTF-16 units, which is not code-point order past the BMP.
    const auto key = [](const ActionItem &item) { return item.dueDate.value_or(QString()).toUcs4(); };
    // U+1F600 is stored as D83D DE00, so by UTF-16 units it would come before U+FF01; by code
    // point it comes after. The key is rebuilt for each comparison.
    std::stable_sort(items.begin(), items.end(),
                     [&key](const ActionItem &a, const ActionItem &b) { return key(a) < key(b); });
    return items;
}

} // namespace pelko

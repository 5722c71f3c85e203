/*
 * Builds a list of key terms for a project from other projects of the same course. The course is
 * settled first, by the project's own category or by a vote among recent projects. The category's
 * name and the glossary terms then pass through one `Collector`, which filters them. A failed
 * fetch leads to a shorter or empty list, not to an error. One fetched list serves both the vote
 * and the glossary, so its order decides which terms get in before the limit.
 */
#include "recording/transcription_context.h"

#include "library/library_store.h"
#include "library/record_query.h"
#include "model/course_category.h"
#include "model/meeting_project.h"

#include <QDateTime>
#include <QHash>
#include <QSet>

using namespace Qt::StringLiterals;

namespace pelko {

namespace transcription_context_detail {

constexpr qsizetype kRecentProjects = 200;
constexpr qsizetype kSourceProjects = 40;
constexpr qsizetype kMaxTerms = 80;
constexpr qsizetype kMinTermLength = 2;
constexpr qsizetype kMaxTermLength = 60;
constexpr int kSlotMinutes = 60;

struct Collector {
    QStringList terms;
    QSet<QString> seen;

    // The first spelling offered wins: after "Entropy", "entropy" is dropped. The limit of 80 is
    // not checked here, so the caller has to ask `full` between offers.
    void offer(const QString &text)
    {
        const QString term = text.trimmed();
        if (term.size() < kMinTermLength || term.size() > kMaxTermLength)
            return;
        const QString key = term.toLower();
        if (seen.contains(key))
            return;
        seen.insert(key);
        terms.append(term);
    }
    bool full() const { return terms.size() >= kMaxTerms; }
};

QList<MeetingProject *> recentProjects(LibraryStore &store)
{
    RecordQuery query;
    query.sort.push_back(SortOrder::by(MeetingProject::Property::createdAt, false));
    auto fetched = store.fetchProjects(query);
    if (!fetched)
        return {};
    QList<MeetingProject *> projects = std::move(*fetched);
    // The limit is applied after the fetch, by dropping what lies beyond the first 200 in the
    // query's order.
    if (projects.size() > kRecentProjects)
        projects.resize(kRecentProjects);
    return projects;
}

// A failed fetch and an unknown id both give nothing; the caller then goes on without the name and
// without the closing sentence.
std::optional<QString> categoryName(LibraryStore &store, const QUuid &id)
{
    const auto categories = store.fetchCategories();
    if (!categories)
        return std::nullopt;
    for (const CourseCategory *category : *categories) {
        if (category->id() == id)
            return category->name();
    }
    return std::nullopt;
}

// The weekday and the minutes since midnight of a time, on the user's calendar.
std::pair<int, int> weekdayAndMinutes(Date date)
{
    // Qt counts weekdays from 1 for Monday; 14:30 gives 870 minutes.
    const QDateTime local = date.toDateTime().toLocalTime();
    return {local.date().dayOfWeek(), local.time().hour() * 60 + local.time().minute()};
}

} // namespace transcription_context_detail

QStringList transcriptionContext(const MeetingProject &project, LibraryStore *context)
{
    namespace detail = transcription_context_detail;
    if (!context)
        return {};
    const QList<MeetingProject *> recent = detail::recentProjects(*context);
    const std::optional<QUuid> course =
        project.categoryID() ? project.categoryID() : inferCourseByTimeSlot(project, recent);
    if (!course)
        return {};

    detail::Collector collector;
    const std::optional<QString> name = detail::categoryName(*context, *course);
    if (name)
        collector.offer(*name);

    qsizetype sources = 0;
    for (const MeetingProject *other : recent) {
        if (collector.full() || sources >= detail::kSourceProjects)
            break;
        if (other->categoryID() != course || other->id() == project.id())
            continue;
        // Counted before the summary is looked at, so a project without one uses up one of the 40
        // as well.
        ++sources;
        const std::optional<MeetingSummary> summary = other->summary();
        if (!summary)
            continue;
        for (const GlossaryTerm &term : summary->terms) {
            QString english = term.english;
            // Drops a bracketed addition: "Gradient descent (GD)" is offered as "Gradient
            // descent".
            const qsizetype bracket = english.indexOf(u" ("_s);
            if (bracket >= 0)
                english.truncate(bracket);
            if (!english.isEmpty())
                collector.offer(english);
            if (collector.full())
                break;
        }
    }

    if (collector.terms.isEmpty())
        return {};
    if (name) {
        // Appended directly, because the sentence is longer than `offer` accepts; it comes on top
        // of the 80 terms.
        collector.terms.append(u"University lecture for the course "_s + *name
                               + u". The lecturer may mention names of companies, labs, programs and technical "
                                 u"terms."_s);
    }
    return collector.terms;
}

std::optional<QUuid> inferCourseByTimeSlot(const MeetingProject &project, const QList<MeetingProject *> &recent)
{
    namespace detail = transcription_context_detail;
    const auto [weekday, minutes] = detail::weekdayAndMinutes(project.createdAt());
    QHash<QUuid, int> votes;
    std::optional<QUuid> best;
    for (const MeetingProject *other : recent) {
        if (other == &project || other->id() == project.id() || !other->categoryID())
            continue;
        const auto [otherWeekday, otherMinutes] = detail::weekdayAndMinutes(other->createdAt());
        // The weekday has to match, so the distance does not wrap at midnight: 23:45 and 00:15 the
        // next day are no match. Exactly 60 minutes still counts.
        if (otherWeekday != weekday || std::abs(otherMinutes - minutes) > detail::kSlotMinutes)
            continue;
        const int count = ++votes[*other->categoryID()];
        // Only a higher count replaces the leader, so in a tie the course that got there first
        // stays. Votes for A, B, B leave A in front until the third gives B 2 against 1.
        if (!best || count > votes.value(*best))
            best = other->categoryID();
    }
    return best;
}

} // namespace pelko

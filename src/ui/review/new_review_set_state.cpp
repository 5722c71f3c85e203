#include "ui/review/new_review_set_state.h"

#include "ai/review_language.h"
#include "core/bilingual_text.h"
#include "library/library_store.h"
#include "model/course_category.h"
#include "model/meeting_project.h"
#include "review/review_order.h"

#include <QLocale>
#include <algorithm>

using namespace Qt::StringLiterals;

namespace pelko {

NewReviewSetState::NewReviewSetState(LibraryStore *library, ReviewGenerator *generator,
                                     const std::optional<QString> &initialCategory, QObject *parent)
    : QObject(parent), m_library(library), m_generator(generator), m_initialCategory(initialCategory),
      m_category(initialCategory.value_or(QString())), m_setID(QUuid::createUuid())
{
}

QString NewReviewSetState::uuidText(const QUuid &id)
{
    return id.toString(QUuid::WithoutBraces).toUpper();
}

QString NewReviewSetState::trimmedSearch(const QString &search)
{
    qsizetype begin = 0;
    qsizetype end = search.size();
    const auto blank = [](QChar c) { return c == u' ' || c == u'\t'; };
    while (begin < end && blank(search.at(begin)))
        ++begin;
    while (end > begin && blank(search.at(end - 1)))
        --end;
    return search.mid(begin, end - begin);
}

bool NewReviewSetState::hasSummary(const MeetingProject &project)
{
    return project.summary().has_value() || project.summaryDocument().has_value();
}

QList<MeetingProject *> NewReviewSetState::projects() const
{
    if (!m_library)
        return {};
    QList<MeetingProject *> all = m_library->fetchProjects().value_or(QList<MeetingProject *>());
    all.removeIf([](const MeetingProject *project) { return project->deletedAt().has_value(); });
    std::stable_sort(all.begin(), all.end(), [](const MeetingProject *a, const MeetingProject *b) {
        return a->createdAt() > b->createdAt();
    });
    return all;
}

QList<CourseCategory *> NewReviewSetState::categories() const
{
    if (!m_library)
        return {};
    return ReviewOrder::courses(m_library->fetchCategories().value_or(QList<CourseCategory *>()));
}

QList<MeetingProject *> NewReviewSetState::offeredLectures() const
{
    QList<MeetingProject *> offered;
    for (MeetingProject *project : projects()) {
        if (!m_category.isEmpty()) {
            const std::optional<QUuid> course = project->categoryID();
            if (!course || uuidText(*course) != m_category)
                continue;
        }
        if (hasSummary(*project))
            offered.append(project);
    }
    return offered;
}

QList<MeetingProject *> NewReviewSetState::visibleLectures() const
{
    return visibleOf(offeredLectures());
}

QList<MeetingProject *> NewReviewSetState::visibleOf(const QList<MeetingProject *> &offered) const
{
    const QString needle = trimmedSearch(m_search);
    if (needle.isEmpty())
        return offered;
    const QLocale locale;
    const QString folded = locale.toLower(needle);
    QList<MeetingProject *> visible = offered;
    visible.removeIf([&](const MeetingProject *project) {
        return !locale.toLower(project->displayTitle()).contains(folded);
    });
    return visible;
}

QList<MeetingProject *> NewReviewSetState::pickedLectures() const
{
    return pickedOf(offeredLectures());
}

QList<MeetingProject *> NewReviewSetState::pickedOf(const QList<MeetingProject *> &offered) const
{
    QList<MeetingProject *> picked = offered;
    picked.removeIf([this](const MeetingProject *project) { return !m_picked.contains(project->id()); });
    return picked;
}

bool NewReviewSetState::allVisiblePicked() const
{
    return allPicked(visibleLectures());
}

bool NewReviewSetState::allPicked(const QList<MeetingProject *> &visible) const
{
    return !visible.isEmpty()
        && std::all_of(visible.cbegin(), visible.cend(),
                       [this](const MeetingProject *project) { return m_picked.contains(project->id()); });
}

qsizetype NewReviewSetState::shownRowCount() const
{
    return std::min(visibleLectures().size(), kLectureListCap);
}

bool NewReviewSetState::canMake() const
{
    const qsizetype count = pickedLectures().size();
    return count >= 1 && count <= kMaxLecturesPerSet;
}

void NewReviewSetState::setCategory(const QString &category)
{
    if (category == m_category)
        return;
    m_category = category;
    Q_EMIT changed();
}

void NewReviewSetState::setSearch(const QString &search)
{
    if (search == m_search)
        return;
    m_search = search;
    Q_EMIT changed();
}

void NewReviewSetState::pick(const MeetingProject &project, bool expand)
{
    const QStringList titles = ReviewGenerator::chapterTitles(project);
    m_picked.insert(project.id());
    m_chapters.insert(project.id(), QSet<QString>(titles.cbegin(), titles.cend()));
    if (expand && !titles.isEmpty())
        m_expanded.insert(project.id());
    Q_EMIT changed();
}

void NewReviewSetState::toggleLecture(const MeetingProject &project)
{
    const QUuid id = project.id();
    if (!m_picked.contains(id)) {
        pick(project, true);
        return;
    }
    m_picked.remove(id);
    m_chapters.remove(id);
    m_expanded.remove(id);
    Q_EMIT changed();
}

void NewReviewSetState::toggleChapterList(const MeetingProject &project)
{
    const QUuid id = project.id();
    if (!m_expanded.remove(id))
        m_expanded.insert(id);
    Q_EMIT changed();
}

void NewReviewSetState::toggleChapter(const QString &title, const MeetingProject &project)
{
    const QUuid id = project.id();
    QSet<QString> chosen = m_chapters.value(id);
    if (!chosen.remove(title))
        chosen.insert(title);
    m_chapters.insert(id, chosen);
    if (chosen.isEmpty()) {
        // The empty choice stays: the lecture is simply no longer picked.
        m_picked.remove(id);
        m_expanded.remove(id);
    }
    Q_EMIT changed();
}

void NewReviewSetState::toggleSelectAll()
{
    const QList<MeetingProject *> visible = visibleLectures();
    if (allPicked(visible)) {
        for (const MeetingProject *project : visible) {
            m_picked.remove(project->id());
            m_expanded.remove(project->id());
        }
        Q_EMIT changed();
        return;
    }
    {
        const QSignalBlocker quiet(this);
        for (const MeetingProject *project : visible)
            if (!m_picked.contains(project->id()))
                pick(*project, false);
    }
    Q_EMIT changed();
}

QList<NewReviewSetState::Entry> NewReviewSetState::entries(const QList<MeetingProject *> &lectures,
                                                           const QList<CourseCategory *> &categories) const
{
    QList<Entry> entries;
    for (const MeetingProject *project : lectures) {
        const QStringList titles = ReviewGenerator::chapterTitles(*project);
        const auto chosen = m_chapters.constFind(project->id());
        QStringList list;
        for (const QString &title : titles)
            if (chosen == m_chapters.cend() || chosen->contains(title))
                list.append(title);
        // Every chapter chosen is the whole lecture.
        if (list.size() == titles.size())
            list.clear();
        std::optional<QString> course;
        if (const std::optional<QUuid> id = project->categoryID())
            for (const CourseCategory *category : categories)
                if (category->id() == *id) {
                    course = category->name();
                    break;
                }
        entries.append(Entry{project, course, list});
    }
    return entries;
}

std::optional<QString> NewReviewSetState::newSetCategory(const QString &filter, const QList<MeetingProject *> &lectures)
{
    if (!filter.isEmpty())
        return filter;
    QSet<QString> courses;
    for (const MeetingProject *project : lectures)
        if (const std::optional<QUuid> id = project->categoryID())
            courses.insert(uuidText(*id));
    if (courses.size() != 1 || lectures.isEmpty())
        return std::nullopt;
    const std::optional<QUuid> first = lectures.first()->categoryID();
    return first ? std::optional(uuidText(*first)) : std::nullopt;
}

QString NewReviewSetState::setTitle(const QList<MeetingProject *> &lectures, const QList<CourseCategory *> &categories)
{
    if (lectures.isEmpty())
        return {};
    const qsizetype count = lectures.size();
    const QString first = lectures.first()->displayTitle();
    if (count == 1)
        return first;
    const std::optional<QUuid> course = lectures.first()->categoryID();
    const bool shared = std::all_of(lectures.cbegin(), lectures.cend(),
                                    [&](const MeetingProject *project) { return project->categoryID() == course; });
    if (shared && course) {
        for (const CourseCategory *category : categories)
            if (category->id() == *course)
                return bilingualText(category->name() + u" · "_s + QString::number(count) + u" 节课"_s,
                                     LocalizedText(u"%@ · %@ lectures"_s, {category->name(), QString::number(count)}));
    }
    return bilingualText(first + u" 等 "_s + QString::number(count) + u" 节课"_s,
                         LocalizedText(u"%@ + %@ more"_s, {first, QString::number(count - 1)}));
}

std::optional<NewReviewSetState::Request> NewReviewSetState::request() const
{
    const QList<MeetingProject *> lectures = pickedLectures();
    if (lectures.isEmpty() || lectures.size() > kMaxLecturesPerSet)
        return std::nullopt;
    const QList<CourseCategory *> courses = categories();
    return Request{m_setID,
                   setTitle(lectures, courses),
                   u"custom"_s,
                   entries(lectures, courses),
                   newSetCategory(m_category, lectures),
                   false,
                   ReviewLanguage::currentOption(lectures).code};
}

std::optional<NewReviewSetState::Request> NewReviewSetState::makeReview()
{
    std::optional<Request> made = request();
    if (!made)
        return std::nullopt;
    m_started = true;
    startReviewGeneration(m_generator, *made);
    Q_EMIT changed();
    return made;
}

} // namespace pelko

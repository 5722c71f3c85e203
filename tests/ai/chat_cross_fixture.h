#pragma once
// Shared by the tests of the cross-recording context, the class ranking and the review material: a small library
// of recordings kept alive by the fixture, handed out as the const pointers the chat service reads.
#include "ai/chat_service.h"
#include "core/date.h"
#include "model/course_category.h"
#include "model/meeting_project.h"

#include <QString>
#include <memory>
#include <vector>

namespace pelko::test {

// 2025-03-14 00:00 UTC, a Friday.
inline Date march14()
{
    return Date::fromUnixSeconds(1741910400.0);
}

inline Date daysAfterMarch14(double days)
{
    return march14().addingTimeInterval(days * 86400.0);
}

inline KeyPoint keyPoint(const QString &text)
{
    return KeyPoint{text, std::nullopt};
}

inline TopicSection section(const QString &title, const QStringList &points = {})
{
    TopicSection result;
    result.title = title;
    for (const QString &point : points)
        result.keyPoints.append(keyPoint(point));
    return result;
}

inline MeetingSummary summary(const QString &overview, const QList<TopicSection> &sections = {})
{
    MeetingSummary result;
    result.overview = overview;
    result.sections = sections;
    return result;
}

inline DocBlock block(DocBlock::Kind kind, const QString &text)
{
    DocBlock result;
    result.kind = kind;
    result.runs = {DocRun{.text = text}};
    return result;
}

class ChatLibrary
{
public:
    // A recording made `day` days after 14 March 2025, with the given search text.
    MeetingProject &add(const QString &title, double day = 0, const QString &searchText = {})
    {
        auto project = std::make_unique<MeetingProject>(title, SourceKind::recording);
        project->setCreatedAt(daysAfterMarch14(day));
        project->setSearchText(searchText);
        m_projects.push_back(std::move(project));
        return *m_projects.back();
    }

    CourseCategory &course(const QString &name)
    {
        m_courses.push_back(std::make_unique<CourseCategory>(name, qint64(m_courses.size())));
        return *m_courses.back();
    }

    static ChatService::CourseClasses classes(const CourseCategory &course, const QList<const MeetingProject *> &list)
    {
        return ChatService::CourseClasses{&course, list};
    }

private:
    std::vector<std::unique_ptr<MeetingProject>> m_projects;
    std::vector<std::unique_ptr<CourseCategory>> m_courses;
};

} // namespace pelko::test

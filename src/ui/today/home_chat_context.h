#pragma once
// The material of a Today question asked without picks: the user's library at a glance (the newest recordings
// with their overviews, the open events, the class timetable) as numbered lines, and the instruction that says
// what the lines are. Reads records; changes nothing. Main thread (records belong to it).
#include "ai/chat_service.h"
#include "core/date.h"
#include "events/event_records.h"

#include <QList>
#include <QStringList>

namespace pelko {

class CourseCategory;
class MeetingProject;

struct HomeMaterial {
    // Newest first; only the first kRecordingLimit can give lines.
    QList<MeetingProject *> projects;
    QList<CourseCategory *> categories;
    // The open events, in the events model's order.
    QList<StudyEvent> events;
    QStringList timetable;
    Date now;
};

class HomeChatContext
{
public:
    static constexpr qsizetype kRecordingLimit = 80;
    static inline const QString kCacheKey = QStringLiteral("pelko-chat-home");
    static inline const QString kEmptyLine = QStringLiteral("(The user has no recordings or events yet.)");

    static ChatService::Context build(const HomeMaterial &material);
    // The material lines, numbered from 1 without gaps.
    static QList<TranscriptSegment> lines(const HomeMaterial &material);
    static QString instruction(Date now);

    static QString eventLine(const StudyEvent &event);
};

} // namespace pelko

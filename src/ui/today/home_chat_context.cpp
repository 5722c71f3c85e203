/*
 * Builds the chat context for a question about the whole library by flattening records into tagged
 * text lines. The tags written into the lines, [Recording] and [Event], are the ones the
 * instruction explains, so the two must change together. Numbering happens in one place as lines
 * are appended, whatever their source.
 */
#include "ui/today/home_chat_context.h"

#include "ai/summary_prompt_text.h"
#include "core/bilingual_text.h"
#include "model/course_category.h"
#include "model/meeting_project.h"

#include <unicode/smpdtfmt.h>

using namespace Qt::StringLiterals;

namespace pelko {

namespace home_chat_context_detail {

QString dayAndTimeText(Date date)
{
    // Without a formatter the text is empty, and the event's line then has nothing after "due: ".
    const auto formatter = promptDateFormatter(u"yyyy-MM-dd (EEEE) HH:mm");
    return formatter ? promptDateText(*formatter, date) : QString();
}

} // namespace home_chat_context_detail

QString HomeChatContext::eventLine(const StudyEvent &event)
{
    // An event with a time shows date, weekday and time; one without a time shows the date alone,
    // so midnight is not mistaken for a deadline. Absent or empty details leave out their label
    // too: a bare task reads "[Event] Essay — due: no date".
    QString due = u"no date"_s;
    if (event.due)
        due = event.hasTime ? home_chat_context_detail::dayAndTimeText(*event.due) : weekdayDateText(*event.due);
    QString line = u"[Event] "_s + event.task + u" — due: "_s + due;
    if (!event.projectTitle.isEmpty())
        line += u" — from recording: "_s + event.projectTitle;
    if (event.location && !event.location->isEmpty())
        line += u" — place: "_s + *event.location;
    if (event.notes && !event.notes->isEmpty())
        line += u" — notes: "_s + *event.notes;
    return line;
}

QList<TranscriptSegment> HomeChatContext::lines(const HomeMaterial &material)
{
    QList<TranscriptSegment> lines;
    const auto add = [&lines](const QString &text) {
        // The number comes from the lines already added, so a skipped recording leaves no gap.
        lines.append(ChatService::materialEntry(lines.size() + 1, text));
    };
    // The limit counts recordings looked at, not lines made: if 30 of the newest 80 have no
    // overview, 50 lines result and the 81st is not tried.
    for (qsizetype i = 0; i < material.projects.size() && i < kRecordingLimit; ++i) {
        const MeetingProject &recording = *material.projects.at(i);
        const QString overview = ChatService::recordingOverview(recording);
        if (overview.isEmpty())
            continue;
        QString course;
        // A folder id that matches none of the given categories leaves the course out; the
        // recording is still listed.
        if (const std::optional<QUuid> folderID = recording.categoryID()) {
            for (const CourseCategory *folder : material.categories) {
                if (folder->id() == *folderID) {
                    course = u" — course: "_s + folder->name();
                    break;
                }
            }
        }
        add(u"[Recording] "_s + recording.displayTitle() + u" — recorded "_s + weekdayDateText(recording.createdAt())
            + course + u": "_s + overview);
    }
    for (const StudyEvent &event : material.events)
        add(eventLine(event));
    for (const QString &line : material.timetable)
        add(line);
    // The placeholder appears only when the timetable is empty too, so the context has at least
    // one line.
    if (lines.isEmpty())
        add(kEmptyLine);
    return lines;
}

QString HomeChatContext::instruction(Date now)
{
    // The weekday calendar is built from the same `now` as today's date, so relative days such as
    // "this Friday" can be checked against one reference.
    return u"Today is "_s + weekdayDateText(now)
           + u". The material lists the user's recordings ([Recording]: title, date, course, overview), "_s
             u"their open to-dos from Events ([Event]: task, due date with weekday, source) and their class "
             u"timetable if they added one. Answer from this material only. "_s
           + u"Calendar for checking weekdays: "_s + weekdayCalendarText(now);
}

ChatService::Context HomeChatContext::build(const HomeMaterial &material)
{
    ChatService::Context context;
    context.title = bilingualText(u"所有录音和 Events"_s, LocalizedText(u"All recordings and Events"_s));
    context.segments = lines(material);
    context.isLive = false;
    // The instruction travels in the field for the summary's overview, as there is no single
    // recording to summarise here.
    context.summaryOverview = instruction(material.now);
    context.cacheKey = kCacheKey;
    return context;
}

} // namespace pelko

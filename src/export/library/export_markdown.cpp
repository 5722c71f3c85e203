/*
 * Builds the export's readable texts as lists of lines joined with line breaks, where an empty
 * string makes a blank line. The functions keep no state and touch no files; they return text for
 * the packing stage to write. Sorting is done on pointers to the caller's records, so the lists
 * passed in are neither copied nor reordered. The last function picks the message shown when an
 * export fails.
 */
#include "export/library/export_markdown.h"

#include "core/bilingual_text.h"
#include "core/date_formatters.h"
#include "export/library/archive_saving.h"


#include <algorithm>
#include <cerrno>
#include <memory>

using namespace Qt::StringLiterals;

namespace pelko {

namespace export_markdown_detail {

// The abbreviated date, with the short time when `withTime`, in the in-app language's locale.
QString dateText(Date date, bool withTime)
{
    return styledDateText(date, DateTextStyle::abbreviated, withTime ? DateTextStyle::brief : DateTextStyle::none);
}

// Splits minutes counted from midnight into hours and minutes: 545 gives 545 / 60 = 9 and 545 % 60
// = 5, hence "09:05". Hours are not wrapped at 24.
QString minuteText(qint64 minutes)
{
    return QString::asprintf("%02lld:%02lld", minutes / 60, minutes % 60);
}

} // namespace export_markdown_detail

// Writes two sections, manual events first and then those found in recordings. Each heading is
// written even when its list is empty, followed by the "none" text.
QString eventsMarkdown(const QList<ManualEvent> &manual, const QList<ExportAIEvent> &aiEvents,
                       const QHash<QUuid, QString> &courseNames)
{
    const QString none = bilingualText(u"（没有）"_s, u"(None)"_s);
    QStringList lines{u"# Events"_s, QString(), u"## "_s + bilingualText(u"我加的事件"_s, u"Events I added"_s),
                      QString()};
    if (manual.isEmpty())
        lines.append(none);
    // Each due date is computed once and kept beside a pointer into `manual`, which must stay
    // unchanged while the pointers are in use.
    QList<std::pair<Date, const ManualEvent *>> byDue;
    for (const ManualEvent &event : manual)
        byDue.append({event.dueDate(), &event});
    // A stable sort keeps events with equal due dates in the order they were given.
    std::stable_sort(byDue.begin(), byDue.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
    for (const auto &[due, event] : byDue) {
        QString line = u"- **"_s + event->title + u"**"_s + u" · "_s;
        // The order of the tests matters: an undated event shows no date even if it has one
        // stored, though it is still placed by dueDate(). A timed event shows its own date and
        // time, the others just the due day.
        if (event->undated)
            line += bilingualText(u"未定日期"_s, u"No date"_s);
        else if (event->hasTime)
            line += export_markdown_detail::dateText(event->date, true);
        else
            line += export_markdown_detail::dateText(due, false);
        if (!event->location.isEmpty())
            line += u" · "_s + event->location;
        if (event->categoryID) {
            const auto it = courseNames.constFind(*event->categoryID);
            // A category ID without an entry in `courseNames` adds nothing to the line; the event
            // itself is still listed.
            if (it != courseNames.cend())
                line += u" · "_s + *it;
        }
        lines.append(line);
        const QString notes = event->notes.trimmed();
        // Two spaces before each line keep the notes inside the list item in Markdown: "a\nb"
        // becomes "  a\n  b". The copy is needed because replace changes the string it is called
        // on.
        if (!notes.isEmpty())
            lines.append(u"  "_s + QString(notes).replace(u"\n"_s, u"\n  "_s));
    }
    lines << QString() << u"## "_s + bilingualText(u"录音里找到的事项"_s, u"From recordings"_s) << QString();
    if (aiEvents.isEmpty())
        lines.append(none);
    QList<const ExportAIEvent *> sorted;
    for (const ExportAIEvent &event : aiEvents)
        sorted.append(&event);
    // Due dates are compared as text, which matches time order for dates written year first. A
    // missing one counts as "9999", so it sorts after "2026-11-05".
    std::stable_sort(sorted.begin(), sorted.end(), [](const ExportAIEvent *a, const ExportAIEvent *b) {
        return a->dueDate.value_or(u"9999"_s) < b->dueDate.value_or(u"9999"_s);
    });
    for (const ExportAIEvent *event : sorted) {
        QString line = u"- **"_s + event->task + u"**"_s;
        // The deadline text is shown only when there is no due date, and it plays no part in the
        // sorting.
        if (event->dueDate)
            line += u" · "_s + *event->dueDate;
        else if (event->deadline)
            line += u" · "_s + *event->deadline;
        lines.append(line + u" · "_s + event->recordingTitle);
    }
    return lines.join(u'\n') + u'\n';
}

QString timetableMarkdown(const Timetable &timetable)
{
    QStringList lines{u"# "_s + (timetable.name.isEmpty() ? bilingualText(u"课表"_s, u"Timetable"_s) : timetable.name),
                      QString(),
                      u"*"_s + export_markdown_detail::dateText(timetable.termStart, false) + u" – "_s
                          + export_markdown_detail::dateText(timetable.termEnd, false) + u"*"_s,
                      QString()};
    // Courses are grouped by weekday number, 1 to 7, the same number that weekdayName receives
    // below. A day without courses gets no heading.
    for (int weekday = 1; weekday <= 7; ++weekday) {
        QList<const TimetableCourse *> day;
        for (const TimetableCourse &course : timetable.courses) {
            if (course.weekday == weekday)
                day.append(&course);
        }
        if (day.isEmpty())
            continue;
        // Ordered by starting minute; courses that start together keep their order in the
        // timetable.
        std::stable_sort(day.begin(), day.end(),
                         [](const TimetableCourse *a, const TimetableCourse *b) { return a->start < b->start; });
        lines << u"## "_s + weekdayName(weekday, false) << QString();
        for (const TimetableCourse *course : day) {
            QString line = u"- "_s + export_markdown_detail::minuteText(course->start) + u" – "_s
                + export_markdown_detail::minuteText(course->end) + u" **"_s + course->title + u"**"_s;
            if (!course->location.isEmpty())
                line += u" · "_s + course->location;
            if (!course->teacher.isEmpty())
                line += u" · "_s + course->teacher;
            // Both a missing and an empty week list add nothing. Weeks 1, 3 and 5 are joined to
            // "1,3,5" and placed in the text of either language.
            if (course->weeks && !course->weeks->isEmpty()) {
                QStringList numbers;
                for (const qint64 week : *course->weeks)
                    numbers.append(QString::number(week));
                const QString weeks = numbers.join(u',');
                line += u" · "_s + bilingualText(u"第 "_s + weeks + u" 周"_s, LocalizedText(u"Weeks %@"_s, {weeks}));
            }
            lines.append(line);
        }
        // The blank line separates the days; after the last day it also gives the file its final
        // line break, which is why none is added at the return.
        lines.append(QString());
    }
    return lines.join(u'\n');
}

// The file names in both texts are typed out by hand, so renaming data.json, events.md or
// timetable.md in packExportFolder means changing them here in both languages.
QString exportReadme(qint64 recordingCount)
{
    const QString n = QString::number(recordingCount);
    return bilingualText(
        u"Pelko 数据导出\n\n这里是导出时这台设备上的全部 Pelko 数据（"_s + n
            + u" 条录音），只在本机生成，没有上传到任何地方。\n\n- Recordings/：每条录音一个文件夹。transcript.txt 是转录，translation.txt 是翻译，summary.md 是 AI 总结（改过的话是改过的版本），glossary.md 是术语，notes.md 是你的笔记，chat.md 是 AI Chat 记录，audio 开头的是录音音频，source 开头的是导入的原始文件。\n- Trash/：回收站里的录音。\n- events.md：Events；timetable.md：课表。\n- data.json：全部数据的完整版本（JSON），供其他程序或你自己的脚本读取；Pelko 不会把它导入回来。\n\n.md 文件可以用任何文字编辑器打开。"_s,
        LocalizedText(
            u"Pelko Data Export\n\nEverything Pelko had on this device when you exported (%@ recordings). It was created on this device only and wasn’t uploaded anywhere.\n\n- Recordings/: one folder per recording. transcript.txt is the transcript, translation.txt the translation, summary.md the AI summary (your edited version if you changed it), glossary.md the terms, notes.md your notes, chat.md the AI Chat history; files starting with audio are the recording audio, and files starting with source are the original imported files.\n- Trash/: recordings in Recently Deleted.\n- events.md: Events; timetable.md: your timetable.\n- data.json: the complete data in JSON, for other programs or your own scripts to read; Pelko doesn’t import it back.\n\nThe .md files open in any text editor."_s,
            {n}));
}

QString exportFailureText(const std::error_code &error)
{
    // The comparison with std::errc also matches equivalent codes from the system category. An
    // exhausted quota has no std::errc value, so its number is compared directly, and only within
    // the two categories where that number is an errno.
    const bool outOfSpace = error == std::errc::no_space_on_device
        || (error.category() == std::generic_category() && error.value() == EDQUOT)
        || (error.category() == std::system_category() && error.value() == EDQUOT);
    if (outOfSpace) {
        return bilingualText(u"导出失败：设备存储空间不够，清理一些空间后再试"_s,
                             u"Export failed: not enough storage on this device. Free up some space and try again"_s);
    }
    return exportSaveFailureText(error);
}

} // namespace pelko

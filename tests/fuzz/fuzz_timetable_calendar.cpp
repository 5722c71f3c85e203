// The timetable's reader of calendar files the user imports: events expanded into meetings, grouped into weekly
// classes, and read as exams.
#include "fuzz/fuzz_driver.h"
#include "timetable/import/calendar_file.h"

using namespace Qt::StringLiterals;

// Reads each input twice, once for courses and once for exams, and reports both counts. The kept
// files are held to exact counts, so a change in how meetings are expanded, grouped or capped
// shows up as a different string. Each name under expected must match a kept case, or the runner's
// own check fails.
PELKO_FUZZ_READER(timetable_calendar)
{
    pelko::fuzz::FuzzReader reader;
    // The first sample repeats on Mondays and Wednesdays from 3 March to the end of May 2025, 26
    // dates by the calendar format's rules, and EXDATE takes out 17 March, leaving 25. The second
    // has bare line feeds, no end time, an escaped comma and a folded summary line.
    reader.seeds = {
        "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nX-WR-TIMEZONE:Asia/Shanghai\r\nBEGIN:VEVENT\r\nSUMMARY:Linear Algebra\r\n"
        "LOCATION:Room 101\r\nDTSTART;TZID=Asia/Shanghai:20250303T080000\r\nDTEND;TZID=Asia/Shanghai:20250303T094"
        "000\r\nRRULE:FREQ=WEEKLY;INTERVAL=1;UNTIL=20250601T000000Z;BYDAY=MO,WE\r\nEXDATE;TZID=Asia/Shanghai:20250317"
        "T080000\r\nEND:VEVENT\r\nBEGIN:VEVENT\r\nSUMMARY:Final Exam\r\nDTSTART:20250620T010000Z\r\nDURATION:PT2H\r\n"
        "END:VEVENT\r\nEND:VCALENDAR\r\n",
        "BEGIN:VCALENDAR\nBEGIN:VEVENT\nSUMMARY:Lab\\, week \n A\nDTSTART:20250304T140000\nRRULE:FREQ=DAILY;COUNT=5"
        "\nEND:VEVENT\nEND:VCALENDAR\n",
    };
    // One event with the COUNT=400 rule stands for 400 meetings, so 26 of them (10,400) already
    // pass the 10,000 limit.
    reader.tokens = {"BEGIN:VEVENT\r\n", "END:VEVENT\r\n", "BEGIN:VCALENDAR\r\n", "END:VCALENDAR\r\n", "DTSTART:",
                     "DTEND:", "DURATION:PT", "RRULE:FREQ=WEEKLY;COUNT=400;BYDAY=MO,TU,WE,TH,FR,SA,SU\r\n",
                     "RRULE:FREQ=DAILY;", "INTERVAL=", "UNTIL=", "EXDATE:", "TZID=", ";", ":", "\r\n ", "\\"};
    reader.read = [](const QByteArray &input) {
        // Invalid UTF-8 does not stop the read: the bad bytes become replacement characters.
        const QString text = QString::fromUtf8(input);
        const pelko::TimetableImporter::Result courses = pelko::TimetableImporter::coursesFromICS(text);
        const QList<pelko::TimetableImporter::ExamItem> exams = pelko::TimetableImporter::examsFromICS(text);
        return u"%1 courses, %2 exams"_s.arg(courses.courses.size()).arg(exams.size());
    };
    reader.inputs = 400;
    // Both files would make hundreds of thousands of meetings: a file gives at most 10,000.
    reader.expected = {
        {u"timetable-2000-events.ics.gz"_s, u"7 courses, 10000 exams"_s},
        {u"timetable-250-events-weekly-7days-count400.ics.gz"_s, u"7 courses, 10000 exams"_s},
    };
    return reader;
}

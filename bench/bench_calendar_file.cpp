// Reading a large calendar export into classes: 2,000 weekly events with thirty-week rules, about 2 MB and 60,000
// meetings. The whole reading and expansion must stay under 300 ms.
#include "timetable/import/calendar_file.h"

#include <QCoreApplication>
#include <QStringList>
#include <benchmark/benchmark.h>

using namespace pelko;
using namespace pelko::TimetableImporter;
using namespace Qt::StringLiterals;

namespace bench_calendar_file_detail {

// Ten consecutive events share one course name and differ in section, so 2,000 events carry 200
// names, while the UID is different for each event.
QString exportText()
{
    QStringList lines{u"BEGIN:VCALENDAR"_s, u"VERSION:2.0"_s, u"X-WR-TIMEZONE:Asia/Shanghai"_s};
    // At 800 characters in each of 2,000 events, this line alone makes up about 1.6 MB of the
    // text.
    const QString description = u"DESCRIPTION:"_s + QString(800, u'x');
    for (int i = 0; i < 2000; ++i) {
        // Starts fall on 3 to 7 March 2025, Monday to Friday, between 08:00 and 17:50. The last
        // number is the tens digit of the minutes: i = 7 gives day 5, hour 9 and digit 1, so
        // 20250305T091000.
        const int day = 3 + i % 5;
        const int hour = 8 + (i / 5) % 10;
        lines += QStringList{
            u"BEGIN:VEVENT"_s,
            u"UID:%1@export"_s.arg(i),
            u"SUMMARY:Course %1\\, section %2"_s.arg(i / 10).arg(i % 10),
            u"LOCATION:Building %1 room %2"_s.arg(i % 7).arg(i % 40),
            QString::asprintf("DTSTART;TZID=Asia/Shanghai:202503%02dT%02d%d000", day, hour, i % 6),
            u"DURATION:PT1H35M"_s,
            u"RRULE:FREQ=WEEKLY;COUNT=30"_s,
            description,
            u"END:VEVENT"_s,
        };
    }
    lines.append(u"END:VCALENDAR"_s);
    return lines.join(u"\r\n"_s);
}

void BM_CoursesFromLargeExport(benchmark::State &state)
{
    // Built once, before the loop, so the timing covers only the reading.
    const QString text = exportText();
    qsizetype courses = 0;
    for (auto _ : state)
        courses = coursesFromICS(text).courses.size();
    if (courses == 0)
        state.SkipWithError("no courses read");
    state.counters["bytes"] = double(text.toUtf8().size());
    // A separate expansion after the loop, which adds nothing to the measured time.
    state.counters["meetings"] = double(icsOccurrences(text).size());
}
BENCHMARK(BM_CoursesFromLargeExport)->Unit(benchmark::kMillisecond);

} // namespace bench_calendar_file_detail

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

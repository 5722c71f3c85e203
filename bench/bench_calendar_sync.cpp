// Calendar export runs of 1,000 items. Every change of an event starts a run, and most find the list unchanged:
// that run costs only the rendering of the canonical texts and must stay under 5 ms. A first run that writes all
// 1,000 events into a new calendar file (saves, one commit, the file written) must stay under 500 ms.
#include "core/settings.h"
#include "events/calendar_sync.h"
#include "platform/ics_calendar_store.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <memory>

using namespace pelko;
using namespace Qt::StringLiterals;

namespace bench_calendar_sync_detail {

constexpr int kItems = 1000;

QList<CalendarSync::Spec> specs()
{
    QList<CalendarSync::Spec> list;
    // Starting a day ahead keeps each event inside the window that BM_FirstRun queries from the
    // current time.
    const Date first = Date::now().addingTimeInterval(86400);
    for (int i = 0; i < kItems; ++i) {
        CalendarSync::Spec spec;
        spec.key = u"manual|"_s + QString::number(i);
        spec.title = u"Assignment %1 of the course"_s.arg(i);
        // The integer division moves each further round of 300 items one hour later, so no two
        // items share a start. Item 299 starts 299 days after `first`, item 300 on the first day
        // again but an hour later, and item 999 after 99 days and three hours.
        spec.start = first.addingTimeInterval(double(i % 300) * 86400 + (i / 300) * 3600);
        spec.end = spec.start.addingTimeInterval(3600);
        spec.location = u"Room %1"_s.arg(i % 40);
        spec.notes = u"Bring the reading list\n\nFrom recording: Lecture %1"_s.arg(i);
        spec.alarm = -900;
        list << spec;
    }
    return list;
}

void BM_UnchangedRun(benchmark::State &state)
{
    QTemporaryDir dir;
    Settings::setStandard(std::make_shared<Settings>());
    IcsCalendarStore store(dir.filePath(u"Calendars"_s));
    CalendarSync::setStore(&store);
    CalendarSync::resetForTesting();
    // The list is built once and reused: specs() reads the clock, so a second call would give
    // other start times and the runs would no longer be unchanged.
    const QList<CalendarSync::Spec> list = specs();
    // This untimed run writes the events, which leaves the timed runs with nothing new.
    CalendarSync::sync(list, CalendarSync::Target::timetable);
    for (auto _ : state)
        CalendarSync::sync(list, CalendarSync::Target::timetable);
    // `store` is a local object, so the pointer to it is withdrawn before it goes out of scope.
    CalendarSync::setStore(nullptr);
}
BENCHMARK(BM_UnchangedRun)->Unit(benchmark::kMillisecond);

void BM_FirstRun(benchmark::State &state)
{
    const QList<CalendarSync::Spec> list = specs();
    for (auto _ : state) {
        state.PauseTiming();
        // Each iteration gets its own folder, settings and store; with those of the previous one,
        // the run would find its events already written.
        auto dir = std::make_unique<QTemporaryDir>();
        Settings::setStandard(std::make_shared<Settings>());
        auto store = std::make_unique<IcsCalendarStore>(dir->filePath(u"Calendars"_s));
        CalendarSync::setStore(store.get());
        CalendarSync::resetForTesting();
        state.ResumeTiming();
        CalendarSync::sync(list, CalendarSync::Target::timetable);
        state.PauseTiming();
        // Taking element 0 of an empty list would be out of range, so a run that made no calendar
        // passes an empty list instead.
        const QStringList calendars = store->calendars().isEmpty()
                                          ? QStringList()
                                          : QStringList{store->calendars()[0].identifier};
        // The latest start is 300 days from now, well within the 400 days asked for.
        if (store->events(Date::now(), Date::now().addingTimeInterval(400 * 86400), calendars).size() != kItems)
            state.SkipWithError("not every event was written");
        // The order matters: first the pointer is withdrawn, then the store is destroyed, and last
        // its folder is deleted from disk.
        CalendarSync::setStore(nullptr);
        store.reset();
        dir.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_FirstRun)->Unit(benchmark::kMillisecond);

} // namespace bench_calendar_sync_detail

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    Settings::setStandard(nullptr);
    return 0;
}

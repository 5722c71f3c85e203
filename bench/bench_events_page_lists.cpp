// The events page's derived lists and sections, built on every change of the store and every keystroke of the
// search: 2,000 events over 500 recordings, a quarter of them done, with and without a search text and with a
// day picked. Each build must stay under 5 ms.
#include "core/calendar.h"
#include "events/events_page_lists.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QTimeZone>
#include <benchmark/benchmark.h>

using namespace pelko;
using namespace Qt::StringLiterals;

namespace bench_events_page_lists_detail {

// Times one call, the building of the page's lists, over a fixed set of generated events in three
// variants: plain, with a search text and with a picked day. The data is built once on first use
// and then shared read-only by all three, so its cost stays outside the timed loops. Apart from
// the random UUIDs it is the same in every run, because all times are counted from a fixed "now".
struct Library {
    QList<StudyEvent> events;
    QSet<QString> done;
    QList<RecordingStamp> recordings;
    Date now;
};

const Library &library()
{
    // The benchmark library may call a benchmark function several times to settle its iteration
    // count; the static keeps those calls from generating the data again.
    static const Library built = [] {
        Library out;
        const QTimeZone zone(8 * 3600);
        out.now = Date::fromDateTime(QDateTime(QDate(2026, 3, 18), QTime(14, 20), zone));
        for (int r = 0; r < 500; ++r) {
            const QUuid id = QUuid::createUuid();
            // A few recordings made today, the rest spread over the term.
            out.recordings.append({id, out.now.addingTimeInterval(-3600.0 * (r < 3 ? r + 1 : 30 * r))});
            for (int e = 0; e < 4; ++e) {
                // Numbers the events 0 to 1999 across all recordings. The remainders taken of it
                // below decide which optional fields an event gets, so the fields occur in many
                // combinations.
                const int n = r * 4 + e;
                StudyEvent event;
                event.id = u"key-%1"_s.arg(n);
                event.projectID = id;
                event.projectTitle = u"Lecture %1 on topic %2"_s.arg(r).arg(r % 37);
                event.task = u"Problem set %1 part %2"_s.arg(n).arg(e);
                // Dates run from under 25 days before now to under 75 days after it: n = 1 gives
                // 37 - 600 = -563 hours. As 37 and 2400 share no factor, no two events get the
                // same time. Every ninth event has only a deadline text and no date.
                if (n % 9 != 0)
                    event.due = out.now.addingTimeInterval(3600.0 * ((n * 37) % 2400 - 600));
                else
                    event.deadlineText = u"end of week %1"_s.arg(n % 16);
                if (n % 3 == 0)
                    event.notes = u"Bring the lab notebook and the printed sheet %1"_s.arg(n);
                if (n % 5 == 0)
                    event.location = u"Building %1 room %2"_s.arg(n % 7).arg(n % 40);
                if (n % 11 == 0) {
                    event.manualID = QUuid::createUuid();
                    // Half of the events with a manual id, those where n is a multiple of 22, also
                    // lose their recording but keep its title.
                    if (n % 2 == 0)
                        event.projectID.reset();
                }
                // As n is r * 4 + e, this marks the first event of each recording as done.
                if (n % 4 == 0)
                    out.done.insert(event.id);
                out.events.append(event);
            }
        }
        return out;
    }();
    return built;
}

void buildLists(benchmark::State &state, const QString &search, bool pickDay)
{
    const Library &lib = library();
    const Calendar calendar = Calendar::current();
    // The type is spelled out because a plain Date and std::nullopt have no common type for the
    // conditional.
    const std::optional<Date> day =
        pickDay ? std::optional<Date>(lib.now.addingTimeInterval(2 * 86400.0)) : std::nullopt;
    qsizetype units = 0;
    for (auto _ : state) {
        const EventsPageLists lists =
            buildEventsPageLists(lib.events, lib.done, lib.recordings, search, day, lib.now, calendar);
        // Reset on each pass, so the check after the loop sees the last build alone.
        units = 0;
        for (const EventSection &section : lists.sections)
            units += section.units.size();
        units += lists.completed.size() + lists.dayEvents.size();
        benchmark::DoNotOptimize(units);
    }
    if (units == 0)
        state.SkipWithError("nothing listed");
    state.counters["events"] = double(lib.events.size());
}

void BM_EventsPageLists(benchmark::State &state)
{
    buildLists(state, {}, false);
}
BENCHMARK(BM_EventsPageLists)->Unit(benchmark::kMillisecond);

void BM_EventsPageListsSearching(benchmark::State &state)
{
    // The titles write "topic" in lower case and without this padding, so a match depends on the
    // capital and the outer spaces being disregarded. As a substring, "topic 1" also occurs in
    // topics 10 to 19.
    buildLists(state, u"  Topic 1 "_s, false);
}
BENCHMARK(BM_EventsPageListsSearching)->Unit(benchmark::kMillisecond);

void BM_EventsPageListsDay(benchmark::State &state)
{
    buildLists(state, {}, true);
}
BENCHMARK(BM_EventsPageListsDay)->Unit(benchmark::kMillisecond);

} // namespace bench_events_page_lists_detail

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

// The event list of a heavy user: 2,000 recordings with five important dated action items each. Views ask for the
// list on every repaint, so a repeat with unchanged inputs must come from the kept lists (under 1 ms); a build from
// nothing, every summary decoded, should stay under 150 ms. A start of ten thousand recordings without summaries
// asks for it too.
#include "core/app_identity.h"
#include "core/settings.h"
#include "events/events_state.h"
#include "library/library_store.h"
#include "model/meeting_project.h"

#include <QCoreApplication>
#include <QUuid>
#include <benchmark/benchmark.h>

using namespace pelko;

namespace bench_study_events_detail {

// The two counts multiply to 2,000 * 5 = 10,000 rows, the total that the memo benchmark checks
// before it times anything.
constexpr int kRecordings = 2000;
constexpr int kItemsEach = 5;

// The store owns the projects and the list only borrows them, so both are kept together. Moving a
// Library moves the pointer to the store and not the store itself, which leaves the borrowed
// pointers valid.
struct Library {
    std::unique_ptr<LibraryStore> store;
    QList<MeetingProject *> recordings;
};

// Built on the first call and then shared by the benchmarks that use it. They call it before their
// timed loop, so making the recordings never counts in a figure.
Library &library()
{
    static Library built = [] {
        Library made{std::move(LibraryStore::openInMemory().value()), {}};
        for (int r = 0; r < kRecordings; ++r) {
            MeetingProject *project = made.store->insert(std::make_unique<MeetingProject>(
                QStringLiteral("Lecture %1").arg(r), SourceKind(SourceKind::recording)));
            QByteArray items = "[";
            for (int i = 0; i < kItemsEach; ++i) {
                // The comma goes before each item but the first, which keeps the array valid JSON.
                // Months run from 1 to 12 and days from 1 to 28, so each date exists in its month:
                // lecture 3, item 2 gives month 1 + 5 % 12 = 6 and day 1 + 23 % 28 = 24, written
                // "2025-06-24".
                items += QStringLiteral(R"(%1{"task":"Assignment %2 of lecture %3","important":true,)"
                                        R"("dueDate":"2025-%4-%5","deadline":"due next week"})")
                             .arg(i ? u"," : u"")
                             .arg(i)
                             .arg(r)
                             .arg(1 + (r + i) % 12, 2, 10, QLatin1Char('0'))
                             .arg(1 + (r * 7 + i) % 28, 2, 10, QLatin1Char('0'))
                             .toUtf8();
            }
            project->setSummaryData(R"({"actionItems":)" + items + "]}");
            made.recordings << project;
        }
        return made;
    }();
    return built;
}

void BM_StudyEventsMemoHit(benchmark::State &state)
{
    EventsState events;
    events.load(QStringLiteral("bench"));
    const QList<MeetingProject *> &recordings = library().recordings;
    // This first call also does the build, so the loop below times only repeats on the same object
    // and list. After a wrong count the loop runs no iteration.
    if (events.studyEvents(recordings).size() != kRecordings * kItemsEach)
        state.SkipWithError("wrong number of rows");
    for (auto _ : state)
        benchmark::DoNotOptimize(events.studyEvents(recordings));
}
BENCHMARK(BM_StudyEventsMemoHit)->Unit(benchmark::kMicrosecond);

void BM_StudyEventsColdBuild(benchmark::State &state)
{
    const QList<MeetingProject *> &recordings = library().recordings;
    for (auto _ : state) {
        // A new state for each iteration leaves no list kept from the one before; its
        // construction, load and destruction are timed too.
        EventsState events;
        events.load(QStringLiteral("bench"));
        benchmark::DoNotOptimize(events.studyEvents(recordings));
    }
}
BENCHMARK(BM_StudyEventsColdBuild)->Unit(benchmark::kMillisecond);

// A signed-in start: ten thousand recordings, none summarised yet, asked for by the first pages.
const QList<MeetingProject *> &bareRecordings()
{
    // Static because callers get a reference to the list inside it, whose pointers need the store
    // alive.
    static Library built = [] {
        Library made{std::move(LibraryStore::openInMemory().value()), {}};
        for (int r = 0; r < 10'000; ++r)
            made.recordings << made.store->insert(std::make_unique<MeetingProject>(
                QStringLiteral("Recording %1").arg(r), SourceKind(SourceKind::audio)));
        return made;
    }();
    return built.recordings;
}

void BM_StudyEventsUnsummarised10kMemoHit(benchmark::State &state)
{
    // One state serves the whole run, and the untimed call ahead of the loop fills it.
    EventsState events;
    events.load(QStringLiteral("bench"));
    const QList<MeetingProject *> &recordings = bareRecordings();
    (void)events.studyEvents(recordings);
    for (auto _ : state)
        benchmark::DoNotOptimize(events.studyEvents(recordings));
}
BENCHMARK(BM_StudyEventsUnsummarised10kMemoHit)->Unit(benchmark::kMicrosecond);

void BM_StudyEventsUnsummarised10kColdBuild(benchmark::State &state)
{
    const QList<MeetingProject *> &recordings = bareRecordings();
    for (auto _ : state) {
        // Made inside the loop so that no iteration can reuse the lists of another.
        EventsState events;
        events.load(QStringLiteral("bench"));
        benchmark::DoNotOptimize(events.studyEvents(recordings));
    }
}
BENCHMARK(BM_StudyEventsUnsummarised10kColdBuild)->Unit(benchmark::kMicrosecond);

} // namespace bench_study_events_detail

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    applyApplicationIdentity();
    // Set before the benchmarks run, since they create their event states and libraries only then.
    Settings::setStandard(std::make_shared<Settings>());
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

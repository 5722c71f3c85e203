// The first sync of a large account: one page of the change feed holding 10,000 or 100,000 small recordings (the
// latter is the most a page may hold), read from its JSON on the pool as the sync client reads it and applied into
// an empty library while Home (the Today view) and the library page are shown on it. Reported: the main thread's
// busy time (stretches over 1 ms added up), its longest stretch between two turns of the event loop (the page's
// end and the views' reload after it included), how many stretches were longer than a frame and than 50 ms, how
// often Home's lists were made again, the page's rate, the library's size on the disk, the process's peak memory
// (its making of the page's text included) and the most it held on the road itself (the whole process, sampled at
// the event loop's turns). Beside them, what the road added to the window's own footprint: the most the process
// held from the page's arrival to the views' reload after it (the kernel's high-water mark, so a peak inside one
// stretch counts too) less what it held with the views shown and nothing of the page made yet; the page's text
// is part of the growth, as the network would have brought it. Target: no stretch over a frame (16 ms) anywhere
// on the road, the views' reload at the page's end included; Home's lists made again once per page, not per item;
// the memory the road adds within twice the library's own size. Beside them, what the process still holds at the
// road's end, the freed memory malloc keeps for itself included.
#include "events/events_state.h"
#include "library/library_store.h"
#include "model/meeting_project.h"
#include "model/source_kind.h"
#include "platform/gui_thread_raster.h"
#include "sync/recording_payload.h"
#include "sync/sync_api.h"
#include "sync/sync_engine.h"
#include "sync/sync_payload_coder.h"
#include "sync_bench_support.h"
#include "ui/homepage/home_view.h"
#include "ui/homepage/recording_card.h"
#include "ui/today/today_view.h"

#include <QApplication>
#include <QCoroFuture>
#include <QCoroTimer>
#include <QElapsedTimer>
#include <QFile>
#include <QFuture>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUuid>
#include <QtConcurrent/qtconcurrentrun.h>
#include <algorithm>
#include <chrono>
#include <functional>
#include <malloc.h>
#include <sys/resource.h>

using namespace pelko;

namespace bench_first_sync_page_detail {

// The change feed's page as the server sends it: small recordings, about 650 bytes of payload each.
QByteArray pageBody(int count)
{
    QJsonArray items;
    const Date start = Date::fromUnixSeconds(1770000000);
    for (int at = 0; at < count; ++at) {
        MeetingProject made(QStringLiteral("Lecture %1").arg(at), SourceKind::recording);
        made.setStatusRaw(QStringLiteral("completed"));
        made.setCreatedAt(start.addingTimeInterval(-60.0 * at));
        made.setUpdatedAt(made.createdAt());
        made.setDurationSeconds(3000);
        made.setSearchText(QStringLiteral("lecture %1 thermodynamics").arg(at));
        const QJsonObject data =
            QJsonDocument::fromJson(*encodeSyncPayload(JsonValue(RecordingPayload(made, false).toJson()))).object();
        items.append(QJsonObject{{QStringLiteral("kind"), QStringLiteral("recording")},
                                 {QStringLiteral("id"), uuidText(made.id())},
                                 {QStringLiteral("rev"), at + 1},
                                 {QStringLiteral("modified_at"), syncPayloadDateText(made.updatedAt())},
                                 {QStringLiteral("deleted"), false},
                                 {QStringLiteral("data"), data}});
    }
    return QJsonDocument(QJsonObject{{QStringLiteral("items"), items},
                                     {QStringLiteral("next"), count},
                                     {QStringLiteral("more"), false}})
        .toJson(QJsonDocument::Compact);
}

// The client's reading of the page on the pool, the page applied, its remote changes saved, and the turns the
// views take to follow: until Home lists every recording of the page (its whole list is read on the pool) and the
// library page has taken them and shows its cards of them, and 50 ms at least.
QCoro::Task<> firstPage(SyncEngine &engine, QByteArray body, SyncStateFile &state, LibraryStore &store,
                        std::function<bool()> settled)
{
    QFuture<std::optional<SyncAPI::Page>> reading =
        QtConcurrent::run([body = std::move(body)]() mutable {
            return SyncAPI::Page::decodeTaking(std::move(body));
        });
    co_await reading;
    // As the client does, the page is taken out of its reading, which then holds nothing of it.
    std::optional<SyncAPI::Page> page = reading.takeResult();
    auto applying = engine.applyPage(std::move(page->items), state, store);
    co_await std::move(applying);
    engine.saveRemoteChanges(store);
    auto settling = QCoro::sleepFor(std::chrono::milliseconds(50));
    co_await std::move(settling);
    QElapsedTimer waited;
    waited.start();
    while (!settled() && waited.elapsed() < 10000) {
        auto turn = QCoro::sleepFor(std::chrono::milliseconds(1));
        co_await std::move(turn);
    }
}

double peakMemoryMB()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_maxrss) / 1024.0;
}

// The kernel's high-water mark of the process's resident memory starts again from what it holds now (this also
// resets what getrusage reports as the peak, so a caller keeps the earlier peak itself).
void restartPeakMemory()
{
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    if (clear.open(QIODevice::WriteOnly))
        clear.write("5");
}

// The high-water mark itself: getrusage also counts the peak a thread saw when it ended, even one from before
// the restart.
double peakMemorySinceRestartMB()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024.0;
    }
    return 0;
}

// What the process holds once the heap's free memory is given back to the system: what is live, not what an
// earlier run left for malloc to hand out again.
double liveResidentMB()
{
    malloc_trim(0);
    return bench::MainThreadStretches::residentMB();
}

} // namespace bench_first_sync_page_detail

static void BM_FirstSyncPage(benchmark::State &state)
{
    using namespace bench_first_sync_page_detail;
    const int count = int(state.range(0));
    bench::MainThreadStretches stretches;
    double rebuilds = 0;
    double seconds = 0;
    double libraryMB = 0;
    double growthMB = 0;
    double processPeakMB = 0;
    double endMB = 0;
    for (auto _ : state) {
        state.PauseTiming();
        bench::EmptyLibrary empty;
        EventsState events;
        TodayView::Sources todaySources;
        todaySources.context = empty.store.get();
        todaySources.events = &events;
        todaySources.review = &empty.review;
        TodayView today(todaySources);
        today.resize(1200, 900);
        today.show();
        HomeView::Sources homeSources;
        homeSources.environment.context = empty.store.get();
        homeSources.events = &events;
        homeSources.scanLibrary = [](const QList<MeetingProject *> &, LibraryStore &) {};
        HomeView library(homeSources);
        library.resize(1100, 800);
        library.show();
        QCoreApplication::processEvents();
        // As the program does at its start: Home's cards and the library's reserve room by a line of both scripts,
        // measured on a start-up thread while the window paints its first frame.
        TodayView::measureCardLinesInBackground();
        RecordingCard::measureLinesInBackground();
        QObject::connect(&today, &TodayView::projectsChanged, &today, [&rebuilds] { ++rebuilds; });
        const double beforePageMB = liveResidentMB();
        // The reply text as the client has it from the network: exactly its size, and handed over to the reading.
        // What making it took besides is the benchmark's own and is given back before the road starts.
        QByteArray body = pageBody(count);
        body.squeeze();
        // The views take their turns before the page arrives, as the program's window does while the network brings
        // it (a sign-in and the account's index come first): what they do once they have painted is done by then,
        // not piled up at the page's start behind the seconds the making of its text held the event loop.
        QElapsedTimer settling;
        settling.start();
        while (settling.elapsed() < 1000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        processPeakMB = std::max(processPeakMB, peakMemoryMB());
        liveResidentMB();
        restartPeakMemory();
        QElapsedTimer page;
        state.ResumeTiming();
        page.start();
        stretches.run(firstPage(empty.engine, std::move(body), empty.state, *empty.store,
                                [&today, &library, count] {
                                    return today.projects().size() == count && library.projects().size() == count
                                           && !library.isReadingLists() && !library.builtCards().isEmpty();
                                }));
        seconds += double(page.nsecsElapsed()) / 1e9;
        // What the process still holds once the road is done, the freed memory malloc keeps for itself included.
        endMB = std::max(endMB, bench::MainThreadStretches::residentMB());
        growthMB = std::max(growthMB, peakMemorySinceRestartMB() - beforePageMB);
        libraryMB = std::max(libraryMB, empty.sizeMB());
        if (today.projects().size() != count)
            state.SkipWithError("Home does not list every recording of the page");
        if (library.projects().size() != count || library.builtCards().isEmpty())
            state.SkipWithError("the library page does not show the recordings of the page");
    }
    const double iterations = double(state.iterations());
    state.counters["main_busy_s"] = stretches.busyMs / 1000.0 / iterations;
    state.counters["longest_stretch_ms"] = stretches.longestMs;
    state.counters["stretches_over_16ms"] = stretches.over16 / iterations;
    state.counters["stretches_over_50ms"] = stretches.over50 / iterations;
    state.counters["home_rebuilds"] = rebuilds / iterations;
    state.counters["items_per_s"] = double(count) * iterations / seconds;
    state.counters["peak_rss_mb"] = std::max(processPeakMB, peakMemoryMB());
    state.counters["library_mb"] = libraryMB;
    state.counters["road_peak_mb"] = stretches.peakResidentMB;
    state.counters["road_peak_per_library"] = stretches.peakResidentMB / std::max(libraryMB, 1.0);
    state.counters["road_growth_mb"] = growthMB;
    state.counters["road_growth_per_library"] = growthMB / std::max(libraryMB, 1.0);
    state.counters["road_end_rss_mb"] = endMB;
}
BENCHMARK(BM_FirstSyncPage)->Arg(10000)->Arg(100000)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

int main(int argc, char **argv)
{
    // The views paint as the program's window does: its painter blends tall areas on this thread instead of waiting
    // for them in the thread pool, which the road's own work on the pool keeps busy.
    pelko::gui_thread_raster::keepRasterWorkOnGuiThread();
    qputenv("QT_QPA_PLATFORM", "offscreen");
    return bench::runSyncBenchmarks<QApplication>(argc, argv);
}

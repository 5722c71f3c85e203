// The whole catch-up of a large account's first sync: one page of the change feed holding 10,000 or 100,000
// completed recordings, each with a summary whose one dated important item another device already checked, read
// on the pool as the sync client reads it, applied into an empty library, and then the events de-duplication the
// catch-up runs after the sync over all that the page brought. Reported: the main thread's busy time, its longest
// stretch between two turns of the event loop (overall, in the page and in the de-duplication), the stretches
// longer than a frame and than 50 ms, how often the de-duplication's ledger was written into the settings and the
// settings file's size after it, the total, the library's size on the disk, the process's peak memory (its making
// of the page's text included) and the most it held on the road itself. Target: no stretch over a frame (16 ms)
// anywhere on the road; the settings the size they were whatever the page holds (its recordings settle by their
// own summaries), so the catch-up grows with the page, not with its square; the memory held on the road within
// twice the library's own size.
#include "core/settings.h"
#include "events/events_dedupe.h"
#include "library/library_store.h"
#include "model/meeting_project.h"
#include "model/source_kind.h"
#include "sync/recording_payload.h"
#include "sync/sync_api.h"
#include "sync/sync_engine.h"
#include "sync/sync_payload_coder.h"
#include "sync_bench_support.h"

#include <QCoreApplication>
#include <QCoroFuture>
#include <QCoroTimer>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QFuture>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUuid>
#include <QtConcurrent/qtconcurrentrun.h>
#include <algorithm>
#include <chrono>
#include <sys/resource.h>

using namespace pelko;

namespace bench_first_sync_catch_up_detail {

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
        made.setSummaryData(
            QStringLiteral(R"({"actionItems":[{"task":"Assignment %1","important":true,"dueDate":"2026-03-%2"}],)"
                           R"("eventsChecked":true})")
                .arg(at)
                .arg(1 + at % 28, 2, 10, QLatin1Char('0'))
                .toUtf8());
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

// The page read on the pool and applied, its remote changes saved.
QCoro::Task<> firstPage(SyncEngine &engine, QByteArray body, SyncStateFile &state, LibraryStore &store)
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
}

// The catch-up's de-duplication, started from a turn of the event loop as the catch-up starts it.
QCoro::Task<> caughtUp(LibraryStore &store)
{
    auto turn = QCoro::sleepFor(std::chrono::milliseconds(0));
    co_await std::move(turn);
    auto deduping = EventsDedupe::run(store, QLatin1String(bench::kSyncBenchUser));
    co_await std::move(deduping);
}

double peakMemoryMB()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_maxrss) / 1024.0;
}

} // namespace bench_first_sync_catch_up_detail

static void BM_FirstSyncCatchUp(benchmark::State &state)
{
    using namespace bench_first_sync_catch_up_detail;
    const int count = int(state.range(0));
    bench::MainThreadStretches pageStretches;
    bench::MainThreadStretches dedupeStretches;
    double writes = 0;
    double seconds = 0;
    double libraryMB = 0;
    double settingsKB = 0;
    const QString checkedKey = QLatin1String(EventsDedupe::kCheckedKey) + QLatin1String(bench::kSyncBenchUser);
    for (auto _ : state) {
        state.PauseTiming();
        // The reply text as the client has it from the network: exactly its size, and handed over to the reading.
        QByteArray body = pageBody(count);
        body.squeeze();
        bench::EmptyLibrary empty;
        EventsDedupe::resetForTesting();
        Settings::standard().remove(checkedKey);
        QCoreApplication::processEvents();
        const QMetaObject::Connection counting = QObject::connect(
            &Settings::standard(), &Settings::valueChanged,
            [&writes, checkedKey](const QString &key) { writes += key == checkedKey ? 1 : 0; });
        QElapsedTimer page;
        state.ResumeTiming();
        page.start();
        pageStretches.run(firstPage(empty.engine, std::move(body), empty.state, *empty.store));
        dedupeStretches.run(caughtUp(*empty.store));
        seconds += double(page.nsecsElapsed()) / 1e9;
        QObject::disconnect(counting);
        libraryMB = std::max(libraryMB, empty.sizeMB());
        settingsKB = std::max(settingsKB, double(QFileInfo(Settings::standard().filePath()).size()) / 1024.0);
        if (!EventsDedupe::lastFingerprint())
            state.SkipWithError("the de-duplication did not go over the page");
    }
    const double iterations = double(state.iterations());
    state.counters["total_s"] = seconds / iterations;
    state.counters["main_busy_s"] = (pageStretches.busyMs + dedupeStretches.busyMs) / 1000.0 / iterations;
    state.counters["longest_stretch_ms"] = std::max(pageStretches.longestMs, dedupeStretches.longestMs);
    state.counters["page_longest_ms"] = pageStretches.longestMs;
    state.counters["dedupe_longest_ms"] = dedupeStretches.longestMs;
    state.counters["dedupe_busy_s"] = dedupeStretches.busyMs / 1000.0 / iterations;
    state.counters["stretches_over_16ms"] = (pageStretches.over16 + dedupeStretches.over16) / iterations;
    state.counters["stretches_over_50ms"] = (pageStretches.over50 + dedupeStretches.over50) / iterations;
    state.counters["ledger_writes"] = writes / iterations;
    state.counters["settings_kb"] = settingsKB;
    state.counters["peak_rss_mb"] = peakMemoryMB();
    state.counters["library_mb"] = libraryMB;
    const double roadPeak = std::max(pageStretches.peakResidentMB, dedupeStretches.peakResidentMB);
    state.counters["road_peak_mb"] = roadPeak;
    state.counters["road_peak_per_library"] = roadPeak / std::max(libraryMB, 1.0);
}
BENCHMARK(BM_FirstSyncCatchUp)
    ->Arg(2000)
    ->Arg(10000)
    ->Arg(100000)
    ->Iterations(1)
    ->Unit(benchmark::kSecond)
    ->UseRealTime();

int main(int argc, char **argv)
{
    return bench::runSyncBenchmarks(argc, argv);
}

// A full pull of 1,000 summarized recordings with 200 KB payloads, applied in pages of 40 as the run applies them:
// the payloads are decoded and fingerprinted on the pool, the records written on the main thread in stretches (two
// of these recordings each), each stretch saved and its new fingerprints made on the pool while the event loop
// turns. Reported per page: the main thread's busy time (the stretches between two turns of the event loop that are
// longer than 1 ms, added up), the longest of those stretches and how many are longer than a frame. Target: no
// stretch over 16 ms.
#include "library/library_store.h"
#include "sync/recording_payload.h"
#include "sync/sync_engine.h"
#include "sync/sync_payload_coder.h"
#include "sync_bench_support.h"

#include <QUuid>

using namespace pelko;

namespace bench_sync_pull_detail {

constexpr int kPageSize = 40;

QByteArray text(qsizetype size, int seed)
{
    QByteArray line = "[{\"start\":" + QByteArray::number(seed) + ",\"text\":\"so now we look at the entropy of the cycle\"},";
    QByteArray all;
    while (all.size() < size)
        all += line;
    return all;
}

// A summarized recording as the server sends it: about 200 KB of payload.
SyncAPI::Item item(int seed)
{
    RecordingPayload payload;
    payload.title = QStringLiteral("Lecture %1").arg(seed);
    payload.sourceKindRaw = QStringLiteral("recording");
    payload.statusRaw = QStringLiteral("completed");
    payload.createdAt = Date::fromUnixSeconds(1770000000 + seed);
    payload.updatedAt = payload.createdAt;
    payload.transcript = text(120000, seed);
    payload.summary = text(40000, seed);
    payload.summaryDoc = text(40000, seed);
    SyncAPI::Item made;
    made.kind = QStringLiteral("recording");
    made.id = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
    made.rev = seed + 1;
    made.modifiedAt = payload.updatedAt;
    made.data = *encodeSyncPayload(JsonValue(payload.toJson()));
    return made;
}

} // namespace bench_sync_pull_detail

static void BM_FullPullPage(benchmark::State &state)
{
    using namespace bench_sync_pull_detail;
    bench::EmptyLibrary library;

    bench::MainThreadStretches stretches;
    int seed = 0;
    double pages = 0;
    for (auto _ : state) {
        state.PauseTiming();
        QList<SyncAPI::Item> items;
        for (int at = 0; at < kPageSize; ++at)
            items.append(item(seed++));
        state.ResumeTiming();
        stretches.run(library.engine.applyPage(items, library.state, *library.store));
        library.engine.saveRemoteChanges(*library.store);
        ++pages;
    }
    state.counters["main_ms_per_page"] = stretches.busyMs / std::max(1.0, pages);
    state.counters["longest_stretch_ms"] = stretches.longestMs;
    state.counters["stretches_over_16ms"] = stretches.over16;
    state.counters["stretches_over_50ms"] = stretches.over50;
}
// 25 pages of 40: 1,000 recordings.
BENCHMARK(BM_FullPullPage)->Iterations(25)->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char **argv)
{
    return bench::runSyncBenchmarks(argc, argv);
}

// The push phase over a library of 5,000 ready recordings the server already agreed on: once as a full scan
// (every recording a candidate, fingerprinted on the pool) and once with one edited recording and no full scan
// pending. Reported: the requests sent (none, and one) and the main thread's busy time (the stretches between two
// turns of the event loop longer than 1 ms, added up). Targets: under 3 s for the full scan, under 50 ms of
// main-thread time for the dirty-only scan. The one upload goes to a closed local port: its answer is not the
// subject here.
#include "library/library_store.h"
#include "model/meeting_project.h"
#include "review/review_store.h"
#include "sync/content_hashes.h"
#include "sync/recording_payload.h"
#include "sync/sync_engine.h"
#include "sync/sync_run.h"
#include "sync/sync_state_file.h"
#include "sync_bench_support.h"

using namespace pelko;

namespace bench_sync_push_scan_detail {

constexpr auto kUser = bench::kSyncBenchUser;
constexpr int kRecordings = 5000;

struct Library {
    QTemporaryDir folder;
    std::unique_ptr<LibraryStore> store;
    SyncStateFile agreed;
    QList<MeetingProject *> projects;

    Library()
    {
        store = std::move(*LibraryStore::open(folder.filePath(QStringLiteral("library.sqlite"))));
        store->setAutosaveEnabled(false);
        for (int at = 0; at < kRecordings; ++at) {
            auto made = std::make_unique<MeetingProject>(QStringLiteral("Lecture %1").arg(at), SourceKind::recording);
            made->setStatusRaw(QStringLiteral("completed"));
            made->setSummaryData(QByteArray(2000, 'x'));
            projects.append(store->insert(std::move(made)));
        }
        (void)store->save();
        agreed.kindsVersion = 6;
        for (MeetingProject *project : std::as_const(projects)) {
            agreed.hashes.insert(QStringLiteral("recording/") + uuidText(project->id()),
                                 *contentHashOfRecording(RecordingPayload(*project, false)));
        }
    }
};

Library &library()
{
    static Library made;
    return made;
}

// Runs the push phase to its end; the main thread's busy time in ms.
double pushOnce(SyncEngine &engine, bool fullScan, bool editOne)
{
    Library &lib = library();
    SyncStateFile::save(lib.agreed, QLatin1String(kUser));
    engine.setNeedsFullScan(fullScan);
    if (editOne) {
        MeetingProject *edited = lib.projects.first();
        edited->setTitle(edited->title() + QStringLiteral(" (edited)"));
        (void)lib.store->save();
        engine.noteContextSave(
            LibrarySave{lib.store.get(), {}, {RecordIdentity{RecordIdentity::Kind::project, edited->id()}}},
            *lib.store, false);
    }
    engine.setRunUserID(QLatin1String(kUser));
    SyncRun run(engine, QStringLiteral("tok"), QLatin1String(kUser), *lib.store);
    run.state() = lib.agreed;

    bench::MainThreadStretches stretches;
    stretches.run(run.execute([](SyncRun &running) { return running.push(); }));
    return stretches.busyMs;
}

} // namespace bench_sync_push_scan_detail

static void BM_PushScan(benchmark::State &state)
{
    using namespace bench_sync_push_scan_detail;
    const bool fullScan = state.range(0) != 0;
    library();
    ReviewStore review;
    review.load(QLatin1String(kUser));
    double busyMs = 0;
    double runs = 0;
    for (auto _ : state) {
        SyncEngine engine;
        busyMs += pushOnce(engine, fullScan, !fullScan);
        ++runs;
        // Every request goes to the closed port and ends the run with an error: an error means one was sent.
        state.counters["requests_sent"] = engine.lastError() ? 1 : 0;
    }
    state.counters["main_ms"] = busyMs / std::max(1.0, runs);
}
// 1: full scan, nothing changed; 0: one edited recording, no full scan.
BENCHMARK(BM_PushScan)->Arg(1)->Arg(0)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char **argv)
{
    // A closed port on this machine: the one upload fails at once.
    return bench::runSyncBenchmarks(argc, argv, "http://127.0.0.1:9");
}

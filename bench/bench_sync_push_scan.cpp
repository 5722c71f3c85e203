// The push phase over a library of 5,000 ready recordings the server already agreed on: once as a full scan
// (every recording a candidate, fingerprinted on the pool) and once with one edited recording and no full scan
// pending. Reported: the requests sent (none, and one) and the main thread's busy time (the stretches between two
// turns of the event loop longer than 1 ms, added up). Targets: under 3 s for the full scan, under 50 ms of
// main-thread time for the dirty-only scan. The one upload goes to a closed local port: its answer is not the
// subject here.
#include "account/account_session.h"
#include "core/app_identity.h"
#include "core/settings.h"
#include "events/events_state.h"
#include "library/library_store.h"
#include "model/meeting_project.h"
#include "platform/in_memory_key_storage.h"
#include "platform/keychain_store.h"
#include "review/review_store.h"
#include "sync/content_hashes.h"
#include "sync/recording_payload.h"
#include "sync/sync_engine.h"
#include "sync/sync_run.h"
#include "sync/sync_state_file.h"
#include "timetable/timetable_store.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QTemporaryDir>
#include <QTimer>
#include <benchmark/benchmark.h>
#include <algorithm>
#include <memory>

using namespace pelko;

namespace bench_sync_push_scan_detail {

constexpr auto kUser = "bench-user";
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

    QElapsedTimer sinceTurn;
    double busyMs = 0;
    QTimer turns;
    turns.setInterval(0);
    QObject::connect(&turns, &QTimer::timeout, [&] {
        const double stretch = double(sinceTurn.nsecsElapsed()) / 1e6;
        sinceTurn.restart();
        if (stretch > 1.0)
            busyMs += stretch;
    });
    sinceTurn.start();
    turns.start();
    QCoro::Task<> pushing = run.execute([](SyncRun &running) { return running.push(); });
    while (!pushing.isReady())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    turns.stop();
    return busyMs;
}

void signIn()
{
    KeychainStore::setStorage(std::make_shared<InMemoryKeyStorage>());
    const QJsonObject json{{QStringLiteral("session_token"), QStringLiteral("tok")},
                           {QStringLiteral("user"), QJsonObject{{QStringLiteral("id"), QLatin1String(kUser)},
                                                                 {QStringLiteral("providers"), QJsonArray()}}}};
    const AccountSession session = *AccountSession::fromJson(json, AccountDateRule::reply);
    KeychainStore::save(QString::fromUtf8(session.toStoredJson()), KeychainStore::Key::accountSession);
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
    QTemporaryDir data;
    qputenv("XDG_DATA_HOME", QFile::encodeName(data.filePath(QStringLiteral("data"))));
    // A closed port on this machine: the one upload fails at once.
    qputenv("PELKO_API_BASE_URL", "http://127.0.0.1:9");
    QCoreApplication app(argc, argv);
    applyApplicationIdentity();
    Settings::setStandard(std::make_shared<Settings>(data.filePath(QStringLiteral("settings.json"))));
    bench_sync_push_scan_detail::signIn();
    EventsState::shared().load(QLatin1String(bench_sync_push_scan_detail::kUser));
    TimetableStore::shared().load(QLatin1String(bench_sync_push_scan_detail::kUser));
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

// A full pull of 1,000 summarized recordings with 200 KB payloads, applied in pages of 40 as the run applies them:
// the payloads are decoded and fingerprinted on the pool, the records written on the main thread with a save and a
// yield every 5 items. Reported per page: the main thread's busy time (the stretches between two turns of the
// event loop that are longer than 1 ms, added up) and the longest of those stretches. Targets: under 250 ms a page,
// no stretch over 50 ms.
#include "account/account_session.h"
#include "core/app_identity.h"
#include "core/settings.h"
#include "events/events_state.h"
#include "library/library_store.h"
#include "platform/in_memory_key_storage.h"
#include "platform/keychain_store.h"
#include "review/review_store.h"
#include "sync/recording_payload.h"
#include "sync/sync_engine.h"
#include "sync/sync_payload_coder.h"
#include "sync/sync_state_file.h"
#include "timetable/timetable_store.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTimer>
#include <QUuid>
#include <benchmark/benchmark.h>
#include <algorithm>
#include <memory>

using namespace pelko;

namespace bench_sync_pull_detail {

constexpr auto kUser = "bench-user";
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

void signIn()
{
    KeychainStore::setStorage(std::make_shared<InMemoryKeyStorage>());
    const QJsonObject json{{QStringLiteral("session_token"), QStringLiteral("tok")},
                           {QStringLiteral("user"), QJsonObject{{QStringLiteral("id"), QLatin1String(kUser)},
                                                                 {QStringLiteral("providers"), QJsonArray()}}}};
    const AccountSession session = *AccountSession::fromJson(json, AccountDateRule::reply);
    KeychainStore::save(QString::fromUtf8(session.toStoredJson()), KeychainStore::Key::accountSession);
}

} // namespace bench_sync_pull_detail

static void BM_FullPullPage(benchmark::State &state)
{
    using namespace bench_sync_pull_detail;
    QTemporaryDir folder;
    std::unique_ptr<LibraryStore> store =
        std::move(*LibraryStore::open(folder.filePath(QStringLiteral("library.sqlite"))));
    store->setAutosaveEnabled(false);
    ReviewStore review;
    review.load(QLatin1String(kUser));
    SyncEngine engine;
    engine.setRunUserID(QLatin1String(kUser));
    SyncStateFile sync;

    // The turns of the event loop while a page applies: a stretch is the time between two.
    QElapsedTimer sinceTurn;
    double busyMs = 0;
    double longestMs = 0;
    double over50 = 0;
    QTimer turns;
    turns.setInterval(0);
    QObject::connect(&turns, &QTimer::timeout, [&] {
        const double stretch = double(sinceTurn.nsecsElapsed()) / 1e6;
        sinceTurn.restart();
        if (stretch > 1.0)
            busyMs += stretch;
        longestMs = std::max(longestMs, stretch);
        over50 += stretch > 50.0 ? 1 : 0;
    });

    int seed = 0;
    double pages = 0;
    for (auto _ : state) {
        state.PauseTiming();
        QList<SyncAPI::Item> items;
        for (int at = 0; at < kPageSize; ++at)
            items.append(item(seed++));
        state.ResumeTiming();
        sinceTurn.start();
        turns.start();
        QCoro::Task<> applying = engine.applyPage(items, sync, *store);
        while (!applying.isReady())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        turns.stop();
        engine.saveRemoteChanges(*store);
        ++pages;
    }
    state.counters["main_ms_per_page"] = busyMs / std::max(1.0, pages);
    state.counters["longest_stretch_ms"] = longestMs;
    state.counters["stretches_over_50ms"] = over50;
}
// 25 pages of 40: 1,000 recordings.
BENCHMARK(BM_FullPullPage)->Iterations(25)->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char **argv)
{
    QTemporaryDir data;
    qputenv("XDG_DATA_HOME", QFile::encodeName(data.filePath(QStringLiteral("data"))));
    QCoreApplication app(argc, argv);
    applyApplicationIdentity();
    Settings::setStandard(std::make_shared<Settings>(data.filePath(QStringLiteral("settings.json"))));
    bench_sync_pull_detail::signIn();
    EventsState::shared().load(QLatin1String(bench_sync_pull_detail::kUser));
    TimetableStore::shared().load(QLatin1String(bench_sync_pull_detail::kUser));
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

// The de-duplication starts at launch and at every activation of the application; on a library that did not change
// since its last complete run it must end at the fingerprint check: one fetch of 2,000 saved recordings from a
// library file and one hash over their ids, update times and statuses, under 10 ms.
#include "core/app_identity.h"
#include "core/settings.h"
#include "events/events_dedupe.h"
#include "library/library_store.h"
#include "model/meeting_project.h"

#include <QCoreApplication>
#include <QCoroTask>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

using namespace pelko;

namespace bench_events_dedupe_detail {

constexpr int kRecordings = 2000;

struct Library {
    QTemporaryDir folder;
    std::unique_ptr<LibraryStore> store;
};

Library &library()
{
    static Library built = [] {
        Library made;
        made.store = std::move(LibraryStore::open(made.folder.filePath(QStringLiteral("library.sqlite"))).value());
        for (int r = 0; r < kRecordings; ++r) {
            MeetingProject *project = made.store->insert(std::make_unique<MeetingProject>(
                QStringLiteral("Lecture %1").arg(r), SourceKind(SourceKind::recording)));
            project->setStatusRaw(QStringLiteral("completed"));
            project->setSummaryData(
                QStringLiteral(R"({"actionItems":[{"task":"Assignment %1","important":true,"dueDate":"2025-03-%2"}],)"
                               R"("eventsChecked":true})")
                    .arg(r)
                    .arg(1 + r % 28, 2, 10, QLatin1Char('0'))
                    .toUtf8());
        }
        (void)made.store->save();
        return made;
    }();
    return built;
}

void BM_DedupeStartUnchanged(benchmark::State &state)
{
    LibraryStore &store = *library().store;
    EventsDedupe::resetForTesting();
    // The first run settles every recording and keeps the library's fingerprint.
    QCoro::waitFor(EventsDedupe::run(store, QStringLiteral("bench")));
    if (!EventsDedupe::lastFingerprint())
        state.SkipWithError("the first run did not end");
    for (auto _ : state)
        QCoro::waitFor(EventsDedupe::run(store, QStringLiteral("bench")));
}
BENCHMARK(BM_DedupeStartUnchanged)->Unit(benchmark::kMillisecond);

} // namespace bench_events_dedupe_detail

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    applyApplicationIdentity();
    Settings::setStandard(std::make_shared<Settings>());
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

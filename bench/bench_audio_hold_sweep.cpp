// The bin's audio sweep over 1,000 held recordings, none of them due: every hold folder listed, every record read
// and dated. The sweep holds the recursive lock from start to end, and a main-thread delete forever or restore
// waits for it, so it should stay under 200 ms.
#include "core/app_identity.h"
#include "core/app_paths.h"
#include "core/settings.h"
#include "core/stored_json.h"
#include "library/file_store.h"
#include "sync/audio_hold.h"
#include "sync/pending_delete.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QUuid>
#include <benchmark/benchmark.h>

using namespace pelko;

namespace bench_audio_hold_sweep_detail {

constexpr int kHolds = 1000;
const Date kNow = Date::fromReferenceSeconds(800000000.0);

void makeHolds()
{
    QHash<QString, AudioHold::Info> records;
    for (int i = 0; i < kHolds; ++i) {
        const QUuid id = QUuid::createUuid();
        const QString folder = AudioHold::holdFolder(id) + QStringLiteral("/recording");
        QDir().mkpath(folder);
        QFile part(folder + QStringLiteral("/part-1.caf"));
        if (part.open(QIODevice::WriteOnly))
            part.write(QByteArray(256, 'a'));
        AudioHold::Info info;
        info.at = kNow.addingTimeInterval(-86400.0 * (1 + i % 20));
        info.local = RecordingPayload::LocalFields{.storedFileName = uuidText(id) + QStringLiteral(".m4a"),
                                                   .sourceFileSize = 4'000'000,
                                                   .recordingParts = QByteArray(R"([{"file":"part-1.caf"}])"),
                                                   .progress = 1.0,
                                                   .summaryModel = QStringLiteral("gpt"),
                                                   .summaryInputTokens = 1200,
                                                   .summaryOutputTokens = 300,
                                                   .summaryCostUSD = 0.01};
        records.insert(uuidText(id), info);
        // A tenth are still waiting for the server: pending for a user of this device.
        if (i % 10 == 0)
            PendingDelete::mark({id}, QStringLiteral("U%1").arg(i % 3), kNow, false);
    }
    AudioHold::saveInfo(records);
}

void BM_AudioHoldSweepNothingDue(benchmark::State &state)
{
    if (AudioHold::loadInfo().size() != kHolds)
        state.SkipWithError("the holds were not made");
    for (auto _ : state)
        AudioHold::sweep(kNow);
    if (AudioHold::loadInfo().size() != kHolds)
        state.SkipWithError("a hold went away");
}
BENCHMARK(BM_AudioHoldSweepNothingDue)->Unit(benchmark::kMillisecond);

} // namespace bench_audio_hold_sweep_detail

int main(int argc, char **argv)
{
    QTemporaryDir data;
    qputenv("XDG_DATA_HOME", QFile::encodeName(data.filePath(QStringLiteral("data"))));
    QCoreApplication app(argc, argv);
    applyApplicationIdentity();
    Settings::setStandard(std::make_shared<Settings>(data.filePath(QStringLiteral("settings.json"))));
    bench_audio_hold_sweep_detail::makeHolds();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

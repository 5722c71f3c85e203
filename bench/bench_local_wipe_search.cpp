// The search a local wipe makes before it removes any recording: 2,000 recording ids looked for, as raw bytes and
// as upper-case text, in 200 MB of other accounts' stores, each file mapped and scanned once for all ids together.
// The goal is under 2 s; one scan per id would take minutes.
#include "account/local_wipe.h"
#include "account/wipe/local_wipe_files.h"

#include <QCoreApplication>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

using namespace pelko;

namespace bench_local_wipe_search_detail {

constexpr int kIds = 2000;
constexpr int kFiles = 10;
constexpr qsizetype kFileBytes = 20 * 1024 * 1024;

struct Stores {
    QTemporaryDir dir;
    QStringList paths;
    QSet<QUuid> ids;
};

// Ten stores of 20 MB: random pages with other recordings' ids as text every few kilobytes (so the text check runs
// often), and a few of the searched ids, as text in one store and as raw bytes in another.
const Stores &stores()
{
    static Stores made = [] {
        Stores stores;
        QRandomGenerator random(7);
        for (int i = 0; i < kIds; ++i)
            stores.ids.insert(QUuid::createUuid());
        const QList<QUuid> searched(stores.ids.cbegin(), stores.ids.cend());
        for (int f = 0; f < kFiles; ++f) {
            QByteArray bytes(kFileBytes, Qt::Uninitialized);
            random.fillRange(reinterpret_cast<quint32 *>(bytes.data()), kFileBytes / 4);
            for (qsizetype at = 512; at + 64 < kFileBytes; at += 4096) {
                const QByteArray other = QUuid::createUuid().toByteArray(QUuid::WithoutBraces).toUpper();
                memcpy(bytes.data() + at, other.constData(), other.size());
            }
            for (int k = 0; k < 5; ++k) {
                const QUuid id = searched.at((f * 5 + k) % kIds);
                const QByteArray form = f % 2 ? id.toRfc4122() : LocalWipe::idText(id).toLatin1();
                memcpy(bytes.data() + (k + 1) * (kFileBytes / 7), form.constData(), form.size());
            }
            const QString path = stores.dir.filePath(QStringLiteral("Pelko-%1.store").arg(f));
            QFile file(path);
            if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
                qFatal("could not write the benchmark stores");
            stores.paths << path;
        }
        return stores;
    }();
    return made;
}

void BM_SearchIdsInOtherStores(benchmark::State &state)
{
    const Stores &given = stores();
    qsizetype found = 0;
    for (auto _ : state) {
        std::vector<LocalWipe::StoreBuffer> buffers;
        for (const QString &path : given.paths)
            buffers.push_back(*LocalWipe::StoreBuffer::read(path));
        found = LocalWipe::idsFoundIn(given.ids, buffers).size();
        benchmark::DoNotOptimize(found);
    }
    if (found != kFiles * 5)
        state.SkipWithError("the search missed ids");
    state.SetBytesProcessed(state.iterations() * kFiles * kFileBytes);
}

BENCHMARK(BM_SearchIdsInOtherStores)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

} // namespace bench_local_wipe_search_detail

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

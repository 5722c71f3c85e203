// A library export of 200 recordings with 2 GB of audio: the packing stage streams every file into one ZIP archive.
// Compressed media are stored as they are, so packing them should run at disk speed (at least 150 MB/s).
#include "export/library/library_export_packing.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

using namespace pelko;

namespace bench_library_export_detail {

constexpr int kRecordings = 200;
constexpr qint64 kAudioBytes = qint64(10) * 1024 * 1024; // 200 × 10 MiB ≈ 2 GB

// Audio bytes that do not compress, like a real m4a; written once and reused by every run.
bool writeRecordings(const QString &exportFolder)
{
    QByteArray chunk(1024 * 1024, Qt::Uninitialized);
    QRandomGenerator generator(7);
    generator.fillRange(reinterpret_cast<quint32 *>(chunk.data()), chunk.size() / int(sizeof(quint32)));
    for (int i = 0; i < kRecordings; ++i) {
        const QString folder = exportFolder + QStringLiteral("/Recordings/Lecture %1").arg(i + 1, 3, 10, QLatin1Char('0'));
        if (!QDir().mkpath(folder))
            return false;
        QFile audio(folder + QStringLiteral("/audio.m4a"));
        if (!audio.open(QIODevice::WriteOnly))
            return false;
        for (qint64 written = 0; written < kAudioBytes; written += chunk.size()) {
            chunk[0] = char(i); // no two files alike
            if (audio.write(chunk) != chunk.size())
                return false;
        }
        QFile transcript(folder + QStringLiteral("/transcript.txt"));
        if (!transcript.open(QIODevice::WriteOnly))
            return false;
        transcript.write(QByteArray("[00:00] The lecture begins with a short review of last week.\n").repeated(400));
    }
    return QDir().mkpath(exportFolder + QStringLiteral("/Trash"));
}

} // namespace bench_library_export_detail

static void BM_PackLibraryExport(benchmark::State &state)
{
    using namespace bench_library_export_detail;
    QTemporaryDir run;
    const QString exportFolder = run.filePath(QStringLiteral("Pelko Export 2026-12-18"));
    if (!run.isValid() || !writeRecordings(exportFolder)) {
        state.SkipWithError("could not write the recordings");
        return;
    }
    const QString archive = run.filePath(QStringLiteral("export.zip"));
    qint64 packed = 0;
    for (auto _ : state) {
        if (const std::error_code error = LibraryExportPacking::zipFolder(exportFolder, archive)) {
            state.SkipWithError(error.message().c_str());
            return;
        }
        packed += QFileInfo(archive).size();
        state.PauseTiming();
        QFile::remove(archive);
        state.ResumeTiming();
    }
    state.SetBytesProcessed(packed);
    state.counters["MB/s"] =
        benchmark::Counter(double(packed) / 1e6, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_PackLibraryExport)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();

BENCHMARK_MAIN();

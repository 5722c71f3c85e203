// The recording payload of a three-hour lecture: transcript, summary, translation, chat and the two documents
// together 2 MB of stored bytes. A fetched page of 40 such items is decoded and fingerprinted off the main thread
// before it is applied, and every push builds and fingerprints the payload of each changed recording, so each of the
// two must stay well under 40 ms on one core.
#include "model/meeting_project.h"
#include "sync/content_hashes.h"
#include "sync/recording_payload.h"
#include "sync/sync_payload_coder.h"

#include <QByteArray>
#include <QString>
#include <benchmark/benchmark.h>
#include <iterator>
#include <memory>
#include <random>

using namespace pelko;

namespace bench_sync_payload_detail {

constexpr const char *kWords[] = {
    "the", "of", "and", "energy", "heat", "temperature", "system", "work", "pressure", "volume", "gas", "law",
    "process", "state", "equation", "entropy", "engine", "efficiency", "carnot", "cycle", "reservoir", "so", "we",
    "now", "look", "at", "this", "example", "notice", "that", "热", "能量", "温度", "系统", "压强", "熵", "循环",
};

// JSON-shaped text of about `size` bytes, made of lines like the stored blobs hold.
QByteArray blob(qsizetype size, unsigned seed)
{
    std::mt19937 random(seed);
    std::uniform_int_distribution<size_t> word(0, std::size(kWords) - 1);
    QByteArray text = "[";
    for (int segment = 0; text.size() < size; ++segment) {
        text += R"({"id":")" + QByteArray::number(segment) + R"(","start":)" + QByteArray::number(segment * 4.25)
                + R"(,"text":")";
        for (int i = 0; i < 24; ++i)
            text += QByteArray(kWords[word(random)]) + ' ';
        text += "\"},";
    }
    text.chop(1);
    return text + "]";
}

// 2,000,000 bytes of blobs in all.
const MeetingProject &lecture()
{
    static const std::unique_ptr<MeetingProject> project = [] {
        auto made = std::make_unique<MeetingProject>(QStringLiteral("Thermodynamics, lecture 7"), SourceKind::recording);
        made->setStatusRaw(QStringLiteral("completed"));
        made->setDurationSeconds(3 * 3600);
        made->setSearchText(QString::fromUtf8(blob(60000, 1)));
        made->setTranscriptData(blob(900000, 2));
        made->setTranslationData(blob(600000, 3));
        made->setSummaryData(blob(100000, 4));
        made->setChatData(blob(130000, 5));
        made->setSummaryDocData(blob(135000, 6));
        made->setNotesDocData(blob(135000, 7));
        made->setStoredFileName(QStringLiteral("A1.m4a"));
        return made;
    }();
    return *project;
}

} // namespace bench_sync_payload_detail

// A received item's data: parsed, every blob read from Base64, and fingerprinted.
void BM_DecodeAndFingerprintLecturePayload(benchmark::State &state)
{
    const QByteArray data = *encodeSyncPayload(RecordingPayload(bench_sync_payload_detail::lecture(), false).toJson());
    for (auto _ : state) {
        const SyncDecoded<RecordingPayload> payload = RecordingPayload::decode(data);
        benchmark::DoNotOptimize(contentHashOfRecording(*payload));
    }
    state.SetBytesProcessed(state.iterations() * data.size());
    state.counters["payload_bytes"] = double(data.size());
}
BENCHMARK(BM_DecodeAndFingerprintLecturePayload)->Unit(benchmark::kMillisecond);

// A changed recording before an upload: its payload built from the project and fingerprinted.
void BM_BuildAndFingerprintLectureProject(benchmark::State &state)
{
    const MeetingProject &project = bench_sync_payload_detail::lecture();
    for (auto _ : state)
        benchmark::DoNotOptimize(contentHashOfRecording(RecordingPayload(project, false)));
}
BENCHMARK(BM_BuildAndFingerprintLectureProject)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();

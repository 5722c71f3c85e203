// The relay's upload step runs every 0.5 s on the main thread while a recording is relayed: outside a full push
// it must stay well under 1 ms for a long lecture (5,000 lines), and a full push of the same lecture is split
// into its batches of 99.
#include "core/app_identity.h"
#include "live/relay/live_relay.h"

#include <QCoreApplication>
#include <benchmark/benchmark.h>

using namespace pelko;

namespace bench_live_upload_detail {

constexpr int kLines = 5000;

class FixedRecorder final : public LiveRecorder
{
public:
    FixedRecorder()
    {
        for (int i = 0; i < kLines; ++i) {
            TranscriptSegment line;
            line.id = i;
            line.start = i * 3.0;
            line.end = i * 3.0 + 2.5;
            line.speaker = QStringLiteral("Speaker 1");
            line.text = QStringLiteral("Line %1 of the lecture, where the speaker explains the next step once more.").arg(i);
            lines.append(line);
            TranslationSegment translation;
            translation.segmentID = i;
            translation.text = QStringLiteral("第 %1 行的译文").arg(i);
            translated.insert(i, translation);
        }
    }
    Phase phase() const override { return Phase::recording; }
    MeetingProject *project() const override { return nullptr; }
    QList<TranscriptSegment> segments() const override { return lines; }
    QHash<qint64, TranslationSegment> translations() const override { return translated; }
    QString latestVolatile() const override { return {}; }
    bool translationOn() const override { return true; }
    bool translationOffered() const override { return true; }
    double recordedSeconds() const override { return kLines * 3.0; }
    bool seedPending() const override { return false; }
    void dropPendingResume() override {}
    double elapsed() const override { return kLines * 3.0; }
    qint64 transcriptCharacterCount() const override { return 0; }
    bool canStop() const override { return false; }
    QCoro::Task<> stop(std::optional<QString>, std::optional<QString>) override { co_return; }
    void reset() override {}
    void pause() override {}
    void resume() override {}

    QList<TranscriptSegment> lines;
    QHash<qint64, TranslationSegment> translated;
};

// Offers every line in batches as the full push does, recording each batch as accepted; returns the batches.
int fullPush(LiveRelay &relay, const FixedRecorder &recorder)
{
    relay.pushed.clear();
    relay.fullPush = true;
    int batches = 0;
    while (relay.fullPush) {
        const QHash<qint64, QString> translations = relay.collectTranslations(recorder);
        const LiveRelay::EncodedSegments encoded = relay.encodeSegments(recorder.segments(), translations, true, true);
        for (auto it = encoded.hashes.cbegin(); it != encoded.hashes.cend(); ++it)
            relay.pushed.insert(it.key(), it.value());
        if (encoded.hashes.size() < LiveRelay::kBatchLimit)
            relay.fullPush = false;
        ++batches;
    }
    return batches;
}

void uploadStep(benchmark::State &state)
{
    const FixedRecorder recorder;
    LiveRelay relay;
    fullPush(relay, recorder);
    for (auto _ : state) {
        const QHash<qint64, QString> translations = relay.collectTranslations(recorder);
        benchmark::DoNotOptimize(relay.encodeSegments(recorder.segments(), translations, true, false));
    }
}

void fullPushInBatches(benchmark::State &state)
{
    const FixedRecorder recorder;
    LiveRelay relay;
    int batches = 0;
    for (auto _ : state)
        batches = fullPush(relay, recorder);
    state.counters["batches"] = batches;
}

// Inside the namespace: the macros paste their argument into a variable name, which a qualified name breaks.
BENCHMARK(uploadStep)->Unit(benchmark::kMicrosecond);
BENCHMARK(fullPushInBatches)->Unit(benchmark::kMillisecond);

} // namespace bench_live_upload_detail

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    applyApplicationIdentity();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

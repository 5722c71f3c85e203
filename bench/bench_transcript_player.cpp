// Playback work that grows with the recording: composing the timeline of a long recording made of many parts
// (it runs off the main thread, but the page waits for it before the play button works), and finding the playing
// line among all lines of a long transcript, which happens on every tick while playing.
#include "audio/playback/playback_timeline.h"
#include "audio/playback/playing_segment.h"

#include <QDir>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <sndfile.h>
#include <vector>

using namespace pelko;

namespace bench_transcript_player_detail {

// 40 parts of 30 s each at 16 kHz, every fifth one a minute later than the one before (a gap).
struct FortyParts {
    QTemporaryDir dir;
    QList<TranscriptPlayerPiece> pieces;

    FortyParts()
    {
        std::vector<float> samples(30 * 16000, 0.2f);
        double offset = 0;
        for (int i = 0; i < 40; ++i) {
            const QString path = dir.filePath(QStringLiteral("p%1.caf").arg(i));
            SF_INFO info{};
            info.samplerate = 16000;
            info.channels = 1;
            info.format = SF_FORMAT_CAF | SF_FORMAT_PCM_16;
            SNDFILE *file = sf_open(path.toLocal8Bit().constData(), SFM_WRITE, &info);
            sf_writef_float(file, samples.data(), sf_count_t(samples.size()));
            sf_close(file);
            pieces.append({path, offset, 30});
            offset += i % 5 == 4 ? 90 : 30;
        }
    }
};

} // namespace bench_transcript_player_detail

static void BM_ComposeFortyParts(benchmark::State &state)
{
    static bench_transcript_player_detail::FortyParts parts;
    for (auto _ : state) {
        std::optional<ComposedTimeline> timeline = composeTimeline(parts.pieces);
        benchmark::DoNotOptimize(timeline);
    }
}
BENCHMARK(BM_ComposeFortyParts)->Unit(benchmark::kMillisecond);

static void BM_PlayingLineAmongTenThousand(benchmark::State &state)
{
    QList<TranscriptSegment> lines;
    for (int i = 0; i < 10'000; ++i) {
        TranscriptSegment line;
        line.id = i;
        line.start = i * 3.5;
        lines.append(line);
    }
    double time = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(playingSegmentID(time, lines));
        time = time > 35'000 ? 0 : time + 7.3;
    }
}
BENCHMARK(BM_PlayingLineAmongTenThousand);

BENCHMARK_MAIN();

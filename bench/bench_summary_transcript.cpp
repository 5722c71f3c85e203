// Every summary renders its transcript into prompt lines and counts the result in grapheme clusters, and a long
// one is cut into parts by the same counting: a three-hour lecture is about 3,000 lines and 150,000 characters.
#include "ai/summary_prompt_text.h"
#include "ai/summary_service.h"
#include "core/grapheme_text.h"
#include "model/transcript_segment.h"

#include <benchmark/benchmark.h>

using namespace pelko;

namespace bench_summary_transcript_detail {

// Lecture-like lines of mixed Chinese and English with the odd emoji, each with times and a speaker.
QList<TranscriptSegment> lecture(int count)
{
    const QStringList phrases{
        QStringLiteral("So the invariant of the heap is that every parent is smaller than its children, "),
        QStringLiteral("这里我们要注意，归并排序在链表上不需要额外的空间，"),
        QStringLiteral("and that is why the amortised cost stays logarithmic 👍🏽 "),
        QStringLiteral("大家可以先想一想这个复杂度是怎么来的。"),
    };
    QList<TranscriptSegment> segments;
    segments.reserve(count);
    for (int i = 0; i < count; ++i) {
        TranscriptSegment segment;
        segment.id = i;
        segment.start = i * 3.6;
        segment.end = i * 3.6 + 3.4;
        segment.speaker = QStringLiteral("Speaker %1").arg(i % 3 + 1);
        segment.text = phrases[i % 4] + phrases[(i + 1) % 4].left(i % 20);
        segments.append(segment);
    }
    return segments;
}

void renderAndCount(benchmark::State &state)
{
    const QList<TranscriptSegment> segments = lecture(int(state.range(0)));
    for (auto _ : state) {
        const QString rendered = promptTranscript(segments);
        benchmark::DoNotOptimize(graphemeCount(rendered));
    }
    state.counters["characters"] = double(graphemeCount(promptTranscript(segments)));
}

void splitIntoParts(benchmark::State &state)
{
    const QList<TranscriptSegment> segments = lecture(int(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(SummaryService::splitIntoParts(segments, SummaryService::kChunkSize));
}

BENCHMARK(renderAndCount)->Arg(3000)->Unit(benchmark::kMillisecond);
BENCHMARK(splitIntoParts)->Arg(3000)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();

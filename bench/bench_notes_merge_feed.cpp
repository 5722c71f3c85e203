// Two costs of following another device's recording: merging two edits of a long notes document (about 2,000
// paragraphs, each side with 30 edited, 10 inserted and 10 deleted) must stay under 10 ms, and taking a page of
// 200 captions into a feed that already holds 5,000, a tenth of them arriving out of order, under 5 ms.
#include "core/app_identity.h"
#include "live/feed/live_feed.h"
#include "live/three_way_merge.h"

#include <QCoreApplication>
#include <benchmark/benchmark.h>

#include <memory>
#include <random>

using namespace pelko;

namespace bench_notes_merge_feed_detail {

DocBlock paragraph(const QString &text)
{
    DocBlock block;
    block.runs.push_back({.text = text});
    return block;
}

SummaryDocument baseDocument(int count)
{
    SummaryDocument document;
    for (int i = 0; i < count; ++i)
        document.blocks.push_back(paragraph(QStringLiteral("第 %1 段：讲座笔记 with some English words").arg(i)));
    return document;
}

// `document` with `edits` paragraphs rewritten, `inserts` added and `deletes` removed, at places drawn from `seed`.
SummaryDocument edited(SummaryDocument document, unsigned seed, int edits, int inserts, int deletes)
{
    std::mt19937 random(seed);
    const auto at = [&] { return size_t(random() % document.blocks.size()); };
    for (int i = 0; i < edits; ++i)
        document.blocks[at()].runs[0].text += QStringLiteral(" (edited %1)").arg(seed);
    for (int i = 0; i < inserts; ++i)
        document.blocks.insert(document.blocks.begin() + qsizetype(at()),
                               paragraph(QStringLiteral("inserted %1 by %2").arg(i).arg(seed)));
    for (int i = 0; i < deletes; ++i)
        document.blocks.erase(document.blocks.begin() + qsizetype(at()));
    return document;
}

void mergeLongNotes(benchmark::State &state)
{
    const SummaryDocument base = baseDocument(int(state.range(0)));
    const SummaryDocument remote = edited(base, 1, 30, 10, 10);
    const SummaryDocument local = edited(base, 2, 30, 10, 10);
    for (auto _ : state)
        benchmark::DoNotOptimize(mergeDocuments(base, remote, local));
}

LiveSegment caption(int number, double startMs)
{
    return LiveSegment{.id = QStringLiteral("seg-%1").arg(number), .startMs = startMs,
                       .text = QStringLiteral("caption line %1").arg(number)};
}

LiveSession session()
{
    LiveSession result;
    result.id = QStringLiteral("S1");
    result.status = QStringLiteral("recording");
    return result;
}

void applyPage(benchmark::State &state)
{
    const int held = int(state.range(0));
    LiveEvents backlog{.session = session()};
    for (int i = 0; i < held; ++i)
        backlog.segments.append(caption(i, i * 1000.0));
    // Every tenth caption of the page belongs somewhere in the middle of what is held.
    LiveEvents page{.session = session()};
    for (int i = 0; i < 200; ++i) {
        const double start = i % 10 == 0 ? (held / 2 + i) * 1000.0 + 500.0 : (held + i) * 1000.0;
        page.segments.append(caption(held + i, start));
    }
    std::unique_ptr<LiveFeed> feed;
    for (auto _ : state) {
        state.PauseTiming();
        feed = std::make_unique<LiveFeed>(session());
        feed->apply(backlog, 0.05);
        state.ResumeTiming();
        feed->apply(page, 0.05);
        benchmark::DoNotOptimize(feed->segments().size());
    }
}

// Inside the namespace: the macros paste their argument into a variable name, which a qualified name breaks.
BENCHMARK(mergeLongNotes)->Arg(2000)->Unit(benchmark::kMillisecond);
BENCHMARK(applyPage)->Arg(5000)->Unit(benchmark::kMillisecond);

} // namespace bench_notes_merge_feed_detail

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    applyApplicationIdentity();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

// Placing captions that arrive against time order into a live feed: N pages, each one caption earlier than all
// before it (as a stand-in server sent them), against the same N in time order. Out of order must cost about what
// in order does, not grow with the square of N (it took 0.5 s, 5.5 s and 31 s for 2,000, 8,000 and 16,000).
#include "core/app_identity.h"
#include "live/feed/live_feed.h"

#include <QCoreApplication>
#include <benchmark/benchmark.h>

#include <memory>

using namespace pelko;

namespace bench_live_feed_order_detail {

LiveSession session()
{
    LiveSession result;
    result.id = QStringLiteral("S1");
    result.status = QStringLiteral("recording");
    return result;
}

void place(benchmark::State &state, bool backwards)
{
    const int count = int(state.range(0));
    QList<LiveEvents> pages;
    for (int i = 0; i < count; ++i) {
        LiveEvents page{.session = session(), .next = i + 1};
        page.segments.append(LiveSegment{.id = QStringLiteral("s%1").arg(i),
                                         .startMs = (backwards ? count - i : i) * 1000.0,
                                         .text = QStringLiteral("line %1").arg(i)});
        pages.append(page);
    }
    std::unique_ptr<LiveFeed> feed;
    for (auto _ : state) {
        state.PauseTiming();
        feed = std::make_unique<LiveFeed>(session());
        state.ResumeTiming();
        for (const LiveEvents &page : pages)
            feed->apply(page, 0.05);
        benchmark::DoNotOptimize(feed->index().size());
    }
}

void placeBackwards(benchmark::State &state)
{
    place(state, true);
}

void placeInOrder(benchmark::State &state)
{
    place(state, false);
}

// Inside the namespace: the macros paste their argument into a variable name, which a qualified name breaks.
BENCHMARK(placeBackwards)->Arg(2000)->Arg(8000)->Arg(16000)->Unit(benchmark::kMillisecond);
BENCHMARK(placeInOrder)->Arg(2000)->Arg(8000)->Arg(16000)->Unit(benchmark::kMillisecond);

} // namespace bench_live_feed_order_detail

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    applyApplicationIdentity();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

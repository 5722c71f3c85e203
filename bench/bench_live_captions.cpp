// The live viewer's caption list through a six-hour lecture: 5,000 final captions arriving one by one while the
// list follows the live part (each caption taken in by the feed, the list placing and measuring rows near the
// viewport, pending events run, the viewport painted), reported as the cost per caption over the whole run and for
// the first and last 500, so a cost that grows with the length of the list shows; then the finished list scrolled
// from the top to the end a viewport at a time, as the cost per step. The feed takes its events straight from the
// benchmark: its session id names no server path, so it counts as loaded without asking one.
#include "core/clock.h"
#include "core/settings.h"
#include "live/feed/live_feed.h"
#include "live/wire/live_wire.h"
#include "platform/in_memory_key_storage.h"
#include "platform/keychain_store.h"
#include "ui/live/live_caption_list.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QScrollBar>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <numeric>
#include <vector>
#include "widget_bench_main.h"

namespace {

pelko::LiveSession lectureSession()
{
    pelko::LiveSession session;
    session.id = QStringLiteral("bench/lecture");
    session.deviceName = QStringLiteral("Desk");
    session.platform = QStringLiteral("mac");
    session.status = QStringLiteral("recording");
    session.title = QStringLiteral("Thermodynamics");
    return session;
}

pelko::LiveSegment caption(int index)
{
    pelko::LiveSegment segment;
    segment.id = QStringLiteral("seg-%1").arg(index);
    segment.startMs = 4300.0 * index;
    segment.endMs = 4300.0 * index + 4000.0;
    segment.text = QStringLiteral("Line %1: the lecturer goes on about the topic of the day, in a sentence that wraps "
                                  "once or twice in a narrow window %2")
                       .arg(index)
                       .arg(QString(index % 5 * 12, QLatin1Char('x')));
    if (index % 3 == 0)
        segment.translation = QStringLiteral("第 %1 句：讲者接着讲今天的主题。").arg(index);
    return segment;
}

struct Costs {
    std::vector<double> micros;

    void report(benchmark::State &state, const char *name) const
    {
        std::vector<double> sorted = micros;
        std::sort(sorted.begin(), sorted.end());
        const auto mean = [](auto first, auto last) { return std::accumulate(first, last, 0.0) / double(last - first); };
        const size_t window = std::min<size_t>(500, micros.size());
        state.counters[std::string(name) + "_us"] = mean(micros.begin(), micros.end());
        state.counters["first_500_us"] = mean(micros.begin(), micros.begin() + ptrdiff_t(window));
        state.counters["last_500_us"] = mean(micros.end() - ptrdiff_t(window), micros.end());
        state.counters["p99_us"] = sorted[sorted.size() * 99 / 100];
        state.counters["worst_us"] = sorted.back();
    }
};

// A feed that counts as loaded, and a shown list over it.
struct Lecture {
    pelko::LiveSession session = lectureSession();
    pelko::LiveFeed feed{session};
    pelko::LiveCaptionList list{&feed, pelko::LiveTranscriptMode::both, pelko::Clock::shared()};
    qint64 next = 0;

    Lecture()
    {
        // Signed out, with settings of its own: the feed's notes never reach a server or the user's keychain.
        pelko::Settings::setStandard(std::make_shared<pelko::Settings>());
        pelko::KeychainStore::setStorage(std::make_shared<pelko::InMemoryKeyStorage>());
        feed.start();
        list.resize(640, 560);
        list.show();
        QCoreApplication::processEvents();
    }
    ~Lecture() { feed.stop(); }

    void add(int index)
    {
        pelko::LiveEvents events;
        events.session = session;
        events.segments = {caption(index)};
        events.next = ++next;
        feed.apply(events, 0.05);
    }
};

void BM_LiveCaptionsArriving(benchmark::State &state)
{
    const int lines = int(state.range(0));
    Costs costs;
    for (auto _ : state) {
        Lecture lecture;
        QImage target(lecture.list.viewport()->size(), QImage::Format_ARGB32_Premultiplied);
        costs.micros.clear();
        costs.micros.reserve(size_t(lines));
        QElapsedTimer timer;
        for (int i = 0; i < lines; ++i) {
            timer.start();
            lecture.add(i);
            QCoreApplication::processEvents();
            lecture.list.viewport()->render(&target);
            costs.micros.push_back(double(timer.nsecsElapsed()) / 1e3);
        }
        if (!lecture.list.following())
            state.SkipWithError("the list stopped following");
        benchmark::DoNotOptimize(lecture.list.verticalScrollBar()->value());
    }
    costs.report(state, "per_caption");
}
BENCHMARK(BM_LiveCaptionsArriving)->Arg(5000)->Unit(benchmark::kMillisecond)->Iterations(1);

constexpr size_t kScrollSteps = 1000;

void BM_LiveCaptionsScrolledThrough(benchmark::State &state)
{
    const int lines = int(state.range(0));
    Costs costs;
    for (auto _ : state) {
        state.PauseTiming();
        Lecture lecture;
        for (int i = 0; i < lines; ++i)
            lecture.add(i);
        QCoreApplication::processEvents();
        lecture.list.setFollowing(false);
        // The last caption's glide to the live part ends first, so that it does not carry the scroll along.
        QElapsedTimer settling;
        settling.start();
        while (lecture.list.isScrollAnimating() && settling.elapsed() < 5000)
            QCoreApplication::processEvents();
        QScrollBar &bar = *lecture.list.verticalScrollBar();
        bar.setValue(0);
        QCoreApplication::processEvents();
        QImage target(lecture.list.viewport()->size(), QImage::Format_ARGB32_Premultiplied);
        costs.micros.clear();
        state.ResumeTiming();
        QElapsedTimer timer;
        const int step = std::max(1, lecture.list.viewport()->height());
        const auto scrollBy = [&](int by) {
            timer.start();
            bar.setValue(bar.value() + by);
            QCoreApplication::processEvents();
            lecture.list.viewport()->render(&target);
            costs.micros.push_back(double(timer.nsecsElapsed()) / 1e3);
        };
        // Down to the end and back to the top, again, until there are enough steps for the tail of their costs to
        // show; the end grows as rows are measured on the way down.
        while (costs.micros.size() < kScrollSteps) {
            while (bar.value() < bar.maximum())
                scrollBy(step);
            while (bar.value() > 0)
                scrollBy(-step);
        }
        benchmark::DoNotOptimize(lecture.list.builtRowCount());
        state.counters["rows"] = double(lecture.list.rowIdentities().size());
    }
    state.counters["steps"] = double(costs.micros.size());
    costs.report(state, "per_step");
}
BENCHMARK(BM_LiveCaptionsScrolledThrough)->Arg(5000)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

PELKO_WIDGET_BENCHMARK_MAIN()

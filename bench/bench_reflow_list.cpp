// Appending 10,000 lines to the anchored list, one line a frame, while it follows the tail: each frame appends,
// lets the anchor's deferred steps run, and paints the viewport. Reports the worst frame and how many frames
// exceeded a 60 Hz frame's budget.
#include "ui/kit/reflow_list_view.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QPainter>
#include <QScrollBar>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <vector>
#include "widget_bench_main.h"

namespace {

void BM_AppendTenThousandLines(benchmark::State &state)
{
    const int lines = int(state.range(0));
    double worst = 0.0;
    double over = 0.0;
    std::vector<double> frames;
    for (auto _ : state) {
        pelko::ReflowListView view;
        view.resize(480, 640);
        view.show();
        QImage target(view.viewport()->size(), QImage::Format_ARGB32_Premultiplied);
        frames.clear();
        frames.reserve(size_t(lines));
        QElapsedTimer timer;
        for (int i = 0; i < lines; ++i) {
            timer.start();
            view.appendLine(QStringLiteral("Line %1: a transcript line of some length that wraps once or twice "
                                           "in a narrow window %2")
                                .arg(i)
                                .arg(QString(i % 5 * 12, QLatin1Char('x'))));
            QCoreApplication::processEvents();
            view.viewport()->render(&target);
            frames.push_back(double(timer.nsecsElapsed()) / 1e6);
        }
        worst = *std::max_element(frames.begin(), frames.end());
        over = double(std::count_if(frames.begin(), frames.end(), [](double ms) { return ms > 16.7; }));
        benchmark::DoNotOptimize(view.verticalScrollBar()->value());
    }
    std::sort(frames.begin(), frames.end());
    state.counters["worst_frame_ms"] = worst;
    state.counters["p99_frame_ms"] = frames[frames.size() * 99 / 100];
    state.counters["frames_over_16_7ms"] = over;
}
BENCHMARK(BM_AppendTenThousandLines)->Arg(10000)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

PELKO_WIDGET_BENCHMARK_MAIN()

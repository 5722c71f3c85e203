// A six-hour lecture on the recording page: 5,000 final lines arriving one by one while the live list follows the
// tail. Each line is handed to the recorder, the page and its list react (measure the new row, glide the tail into
// view, report frames to the anchor), pending events run and the list's viewport is painted. The cost per line
// is reported over the whole run and for the first and last 500 lines, so a cost that grows with the length of
// the transcript shows. The recorder alone, taking the same lines with no page watching, is the baseline.
#include "recording/recording_controller.h"
#include "ui/recording/live_scroll_view.h"
#include "ui/recording/recording_workspace_view.h"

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

// The recorder with its phase and lines open to the benchmark, as its engine would set them.
class LectureRecorder final : public pelko::RecordingController
{
public:
    LectureRecorder() { setPhase(Phase::recording); }
    ~LectureRecorder() override { setPhase(Phase::idle); }

    // One more final line, with the lines before it left as they are.
    void addLine(int index)
    {
        m_lines.append(pelko::TranscriptSegment{
            index, 4.3 * index, 4.3 * index + 4.0, std::nullopt,
            QStringLiteral("Line %1: the lecturer goes on about the topic of the day, in a sentence that wraps "
                           "once or twice in a narrow window %2")
                .arg(index)
                .arg(QString(index % 5 * 12, QLatin1Char('x'))),
            std::nullopt, false});
        setSegments(m_lines);
    }

private:
    QList<pelko::TranscriptSegment> m_lines;
};

struct LineCosts {
    std::vector<double> micros;

    // Hands `lines` lines to the recorder one by one, runs the pending events and `afterLine`, and times each.
    template<typename AfterLine>
    void feed(LectureRecorder &recorder, int lines, AfterLine afterLine)
    {
        micros.clear();
        micros.reserve(size_t(lines));
        QElapsedTimer timer;
        for (int i = 0; i < lines; ++i) {
            timer.start();
            recorder.addLine(i);
            QCoreApplication::processEvents();
            afterLine();
            micros.push_back(double(timer.nsecsElapsed()) / 1e3);
        }
    }

    void report(benchmark::State &state) const
    {
        std::vector<double> sorted = micros;
        std::sort(sorted.begin(), sorted.end());
        const auto mean = [](auto first, auto last) { return std::accumulate(first, last, 0.0) / double(last - first); };
        const size_t window = std::min<size_t>(500, micros.size());
        state.counters["per_line_us"] = mean(micros.begin(), micros.end());
        state.counters["first_500_us"] = mean(micros.begin(), micros.begin() + ptrdiff_t(window));
        state.counters["last_500_us"] = mean(micros.end() - ptrdiff_t(window), micros.end());
        state.counters["p99_us"] = sorted[sorted.size() * 99 / 100];
        state.counters["worst_us"] = sorted.back();
    }
};

void BM_LiveLinesOnPage(benchmark::State &state)
{
    const int lines = int(state.range(0));
    LineCosts costs;
    for (auto _ : state) {
        LectureRecorder recorder;
        pelko::RecordingWorkspaceView::Environment environment;
        environment.recorder = &recorder;
        pelko::RecordingWorkspaceView page(std::move(environment));
        page.resize(1100, 720);
        page.show();
        QCoreApplication::processEvents();
        pelko::LiveScrollView &list = *page.liveScroll();
        QImage target(list.viewport()->size(), QImage::Format_ARGB32_Premultiplied);
        costs.feed(recorder, lines, [&] { list.viewport()->render(&target); });
        if (!list.following())
            state.SkipWithError("the list stopped following");
        benchmark::DoNotOptimize(list.verticalScrollBar()->value());
    }
    costs.report(state);
}
BENCHMARK(BM_LiveLinesOnPage)->Arg(5000)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_LiveLinesRecorderOnly(benchmark::State &state)
{
    const int lines = int(state.range(0));
    LineCosts costs;
    for (auto _ : state) {
        LectureRecorder recorder;
        costs.feed(recorder, lines, [] {});
        benchmark::DoNotOptimize(recorder.segments().size());
    }
    costs.report(state);
}
BENCHMARK(BM_LiveLinesRecorderOnly)->Arg(5000)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

PELKO_WIDGET_BENCHMARK_MAIN()

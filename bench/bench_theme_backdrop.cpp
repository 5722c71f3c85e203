// The window backdrop of a coloured theme on a 1320 × 840 window at device pixel ratio 2: a repaint served from
// its cached picture (goal: under 1 ms), and the rebuild that follows a change of theme or of size (goal: under
// 30 ms).
#include "core/settings.h"
#include "ui/kit/theme_backdrop.h"
#include "ui/kit/theme_store.h"

#include <QApplication>
#include <QImage>
#include <benchmark/benchmark.h>
#include <memory>

namespace {

struct Backdrop {
    Backdrop()
    {
        pelko::Settings::setStandard(std::make_shared<pelko::Settings>());
        pelko::ThemeStore::shared().restoreChosen(pelko::ColorTheme::theme(u"Dusk"));
        widget.resize(1320, 840);
        target.setDevicePixelRatio(2);
    }
    void paint()
    {
        widget.render(&target);
        benchmark::DoNotOptimize(target.constBits());
    }
    pelko::ThemeBackdrop widget;
    QImage target{2640, 1680, QImage::Format_ARGB32_Premultiplied};
};

void repaintFromCache(benchmark::State &state)
{
    Backdrop backdrop;
    backdrop.paint();
    for (auto _ : state)
        backdrop.paint();
}
BENCHMARK(repaintFromCache)->Unit(benchmark::kMillisecond);

void rebuildAfterThemeChange(benchmark::State &state)
{
    Backdrop backdrop;
    bool dusk = false;
    for (auto _ : state) {
        state.PauseTiming();
        pelko::ThemeStore::shared().restoreChosen(pelko::ColorTheme::theme(dusk ? u"Dusk" : u"Sage"));
        dusk = !dusk;
        state.ResumeTiming();
        backdrop.paint();
    }
}
BENCHMARK(rebuildAfterThemeChange)->Unit(benchmark::kMillisecond);

void rebuildAfterResize(benchmark::State &state)
{
    Backdrop backdrop;
    int height = 840;
    for (auto _ : state) {
        state.PauseTiming();
        height = height == 840 ? 841 : 840;
        backdrop.widget.resize(1320, height);
        state.ResumeTiming();
        backdrop.paint();
    }
}
BENCHMARK(rebuildAfterResize)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // Device pixel ratio 2, as on a high-density display.
    qputenv("QT_SCALE_FACTOR", "2");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

// The window backdrop of a coloured theme on a 1320 × 840 window at device pixel ratio 2: a repaint served from
// its cached picture (goal: under 1 ms), and the rebuild that follows a change of theme or of size (goal: under
// 30 ms). A whole repaint copies 17.7 MB, so the reference blit of the same picture shows how much of the repaint
// is the memory's speed rather than the backdrop's work.
#include "core/settings.h"
#include "ui/kit/theme_backdrop.h"
#include "ui/kit/theme_store.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QPixmap>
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
    // A whole repaint into a window-sized picture of the screen's format, as a backing store is. The widget is not
    // shown: a theme change would lay a fading picture over a shown window, and with no event loop running here
    // none of them would ever go.
    void paint()
    {
        widget.render(&target);
        benchmark::DoNotOptimize(target.constBits());
    }
    pelko::ThemeBackdrop widget;
    QImage target{2640, 1680, QImage::Format_RGB32};
};

void repaintFromCache(benchmark::State &state)
{
    Backdrop backdrop;
    backdrop.paint();
    for (auto _ : state)
        backdrop.paint();
}
BENCHMARK(repaintFromCache)->Unit(benchmark::kMillisecond);

// The floor under a repaint from the cache: one blit of a window-sized picture, with nothing around it.
void referenceBlit(benchmark::State &state)
{
    QImage target(2640, 1680, QImage::Format_RGB32);
    const QPixmap cache = pelko::ThemeBackdrop::backdropPixmap(pelko::ColorTheme::theme(u"Dusk"),
                                                               pelko::ColorScheme::light, QSize(1320, 840), 2);
    for (auto _ : state) {
        QPainter painter(&target);
        painter.drawPixmap(0, 0, cache);
    }
}
BENCHMARK(referenceBlit)->Unit(benchmark::kMillisecond);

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
BENCHMARK(rebuildAfterThemeChange)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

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
BENCHMARK(rebuildAfterResize)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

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

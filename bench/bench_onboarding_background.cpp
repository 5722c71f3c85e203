// One frame of the first-run backdrop on a 1320 × 840 window at device pixel ratio 2 while its glows glide (goal:
// under 4 ms). Every frame puts the glows somewhere else, so a frame that blurred anything would show here.
#include "widget_bench_main.h"
#include "core/settings.h"
#include "ui/onboarding/onboarding_background.h"

#include <QImage>
#include <memory>

namespace {

void driftingFrame(benchmark::State &state)
{
    pelko::Settings::setStandard(std::make_shared<pelko::Settings>());
    pelko::OnboardingBackground background;
    background.resize(1320, 840);
    // A window-sized picture of the screen's format, as a backing store is.
    QImage target(2640, 1680, QImage::Format_RGB32);
    target.setDevicePixelRatio(2);
    background.render(&target);
    int frame = 0;
    for (auto _ : state) {
        background.setDrift((++frame % 500) / 500.0);
        background.render(&target);
        benchmark::DoNotOptimize(target.constBits());
    }
}
BENCHMARK(driftingFrame)->Unit(benchmark::kMillisecond);

} // namespace

PELKO_WIDGET_BENCHMARK_MAIN()

// The launch card repaints the glass logo on every frame of its motion. Goal: one frame of the logo at the size of
// a 1320 × 840 window, at scale 1 and zoomed to 2.6, device pixel ratio 2, under 8 ms each, so the card holds 60
// frames a second.
#include "widget_bench_main.h"
#include "ui/onboarding/logo_glass.h"

#include <QImage>
#include <QPainter>

namespace {

enum class Motion { held, zooming, growing };

// `held`: the same frame every time, as a repaint of a held logo. `zooming`: the zoom moves by a hair every frame,
// as while the card flies out; the shadows made for an earlier frame are drawn again scaled. `growing`: the arm's
// end moves every frame, as while the L grows, so every frame's outline and shadows are new.
void logoFrame(benchmark::State &state, qreal scale, Motion motion)
{
    const QSize window(1320, 840);
    QImage image(window * 2, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(2);
    const pelko::LogoMetrics m{QSizeF(window)};
    pelko::LogoLGlass logo;
    logo.shape = pelko::LogoLShape::finished(m);
    logo.pivot = QPointF(m.left + m.stem / 2, (m.top + m.bottom) / 2);
    logo.scale = scale;
    int frame = 0;
    for (auto _ : state) {
        ++frame;
        if (motion == Motion::zooming)
            logo.scale = scale + 1e-4 * (frame % 1000);
        if (motion == Motion::growing)
            logo.shape.right = m.right - 1e-3 * (frame % 1000);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        logo.paint(painter);
    }
}
BENCHMARK_CAPTURE(logoFrame, scale1, 1.0, Motion::held)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(logoFrame, scale2_6, 2.6, Motion::held)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(logoFrame, scale1_moving, 1.0, Motion::zooming)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(logoFrame, scale2_6_moving, 2.6, Motion::zooming)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(logoFrame, scale1_growing, 1.0, Motion::growing)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(logoFrame, scale2_6_growing, 2.6, Motion::growing)->Unit(benchmark::kMillisecond);

} // namespace

PELKO_WIDGET_BENCHMARK_MAIN()

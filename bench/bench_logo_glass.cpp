// The launch card repaints the glass logo on every frame of its motion. Goal: one frame of the logo at the size of
// a 1320 × 840 window, at scale 1 and zoomed to 2.6, device pixel ratio 2, under 8 ms each, so the card holds 60
// frames a second.
#include "widget_bench_main.h"
#include "ui/onboarding/logo_glass.h"

#include <QImage>
#include <QPainter>

namespace {

void logoFrame(benchmark::State &state, qreal scale)
{
    const QSize window(1320, 840);
    QImage image(window * 2, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(2);
    const pelko::LogoMetrics m{QSizeF(window)};
    pelko::LogoLGlass logo;
    logo.shape = pelko::LogoLShape::finished(m);
    logo.pivot = QPointF(m.left + m.stem / 2, (m.top + m.bottom) / 2);
    logo.scale = scale;
    for (auto _ : state) {
        image.fill(Qt::transparent);
        QPainter painter(&image);
        logo.paint(painter);
    }
}
BENCHMARK_CAPTURE(logoFrame, scale1, 1.0)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(logoFrame, scale2_6, 2.6)->Unit(benchmark::kMillisecond);

} // namespace

PELKO_WIDGET_BENCHMARK_MAIN()

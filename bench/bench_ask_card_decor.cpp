// The ask card's decorations repaint every frame while they turn. Goals: one frame of the card's background
// gradient and ring over 1,180 x 170 points under 2 ms at device pixel ratio 1 and under 6 ms at 2; one frame of
// the focus light's ring over a 600 x 44 input under 1 ms.
#include "widget_bench_main.h"
#include "ui/homepage/ai_flow_visuals.h"
#include "ui/homepage/ask_card_surfaces.h"
#include "ui/homepage/mac_layer_decor.h"

#include <QImage>
#include <QPainter>

namespace {

// Paints one frame after another into an image of `size` points at `ratio` pixels a point.
template <typename Paint>
void frames(benchmark::State &state, const QSize &size, qreal ratio, Paint paint)
{
    QImage image(size * ratio, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    for (auto _ : state) {
        image.fill(Qt::transparent);
        QPainter painter(&image);
        paint(painter);
    }
}

void askCardFrame(benchmark::State &state, qreal ratio)
{
    const QSize size(1180, 170);
    pelko::AskCardBackground background;
    pelko::MacAIRing ring(1, pelko::AskCardBackground::kCornerRadius);
    background.resize(size);
    ring.resize(size);
    frames(state, size, ratio, [&](QPainter &painter) {
        background.paintFrame(painter);
        ring.paintFrame(painter);
    });
}
BENCHMARK_CAPTURE(askCardFrame, x1, 1.0)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(askCardFrame, x2, 2.0)->Unit(benchmark::kMillisecond);

void flowRingFrame(benchmark::State &state, qreal ratio)
{
    const QSize size(600, 44);
    pelko::MacSpinningRing ring(pelko::aiFlowColors(), size.height() / 2.0 - pelko::MacSpinningRing::kInset, 1,
                                pelko::MacAIFlow::kPeriod);
    ring.resize(size);
    frames(state, size, ratio, [&](QPainter &painter) { ring.paintFrame(painter); });
}
BENCHMARK_CAPTURE(flowRingFrame, x1, 1.0)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(flowRingFrame, x2, 2.0)->Unit(benchmark::kMillisecond);

} // namespace

PELKO_WIDGET_BENCHMARK_MAIN()

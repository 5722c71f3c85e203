// The loading mark draws 60 frames a second on the main thread. Goals: the motion of one frame under 0.2 ms, both
// while the ribbon runs and while the check forms (with its 700 curve samples); the full glass of one ribbon at
// 112 points and device pixel ratio 2 under 3 ms; one whole loader frame there (full glass with the track) under
// 4 ms, and a tinted 18-point loader frame under 0.5 ms.
#include "widget_bench_main.h"
#include "ui/onboarding/glass_tone.h"
#include "ui/onboarding/pelko_loader.h"
#include "ui/onboarding/pelko_loader_motion.h"

#include <QImage>
#include <QPainter>
#include <QTransform>
#include <optional>

namespace {

// The check ending of a finish seen at 2.0 s.
pelko::PelkoLoaderMotion finishing()
{
    return pelko::PelkoLoaderMotion::finishing(2.0);
}

// A phase 200 units before the check's rest: the check weight is well above 0.
double checkPhase()
{
    return finishing().endPhase() - 200 / pelko::PelkoLoaderMotion::C;
}

void motionRunning(benchmark::State &state)
{
    const pelko::PelkoLoaderMotion motion;
    for (auto _ : state)
        benchmark::DoNotOptimize(motion.frame(motion.position(1.7)));
}
BENCHMARK(motionRunning)->Unit(benchmark::kMicrosecond);

void motionFormingTheCheck(benchmark::State &state)
{
    const pelko::PelkoLoaderMotion motion = finishing();
    const double phase = checkPhase();
    for (auto _ : state)
        benchmark::DoNotOptimize(motion.frame(phase));
}
BENCHMARK(motionFormingTheCheck)->Unit(benchmark::kMicrosecond);

struct Canvas {
    explicit Canvas(qreal size)
        : side(size * 7.0 / 6.0)
        , image(QSize(int(side) + 1, int(side) + 1) * 2, QImage::Format_ARGB32_Premultiplied)
    {
        image.setDevicePixelRatio(2);
    }
    qreal side;
    QImage image;
};

void fullGlassOfOneFrame(benchmark::State &state)
{
    Canvas canvas(112);
    const qreal kx = canvas.side / 1400 * 1.1;
    QTransform T;
    T.translate(canvas.side / 2, canvas.side / 2);
    T.scale(kx, kx);
    const QPainterPath ribbon = T.map(pelko::PelkoLoaderMotion().frame(1.9).path);
    const pelko::GlassTone &tone = pelko::GlassTone::forTheme(u"PelkoBlue", false);
    for (auto _ : state) {
        canvas.image.fill(Qt::transparent);
        QPainter painter(&canvas.image);
        painter.setRenderHint(QPainter::Antialiasing);
        pelko::paintGlass(painter, ribbon, T, tone, kx, pelko::GlassFinish::full);
    }
}
BENCHMARK(fullGlassOfOneFrame)->Unit(benchmark::kMillisecond);

void loaderFrame(benchmark::State &state, qreal size, std::optional<QColor> tint)
{
    Canvas canvas(size);
    const pelko::PelkoLoaderMotion motion;
    const pelko::GlassTone &tone = pelko::GlassTone::forTheme(u"PelkoBlue", false);
    const QRectF area(0, 0, canvas.side, canvas.side);
    for (auto _ : state) {
        canvas.image.fill(Qt::transparent);
        QPainter painter(&canvas.image);
        // The tail has gone round: the track is drawn too.
        pelko::PelkoLoader::paintFrame(painter, area, motion.frame(motion.position(2.5)), tone, tint);
    }
}
BENCHMARK_CAPTURE(loaderFrame, glass112, 112, std::nullopt)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(loaderFrame, tinted18, 18, QColor(Qt::white))->Unit(benchmark::kMillisecond);

} // namespace

PELKO_WIDGET_BENCHMARK_MAIN()

// A screenshot is prepared on a worker thread while the form shows its loader tile, so one camera photo must be
// ready in well under half a second: a 12-megapixel JPEG decoded, made 1,400 pixels on its longest side and encoded
// within the 190 KiB budget in under 500 ms. Random noise of the same size, the hardest picture to compress (the
// one most likely to need further sizes and qualities), is measured beside it.
#include "ui/inbox/feedback_image.h"

#include <QBuffer>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QRandomGenerator>
#include <benchmark/benchmark.h>

using namespace pelko;

namespace bench_feedback_image_detail {

QByteArray encoded(const QImage &image, const char *format, int quality)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format, quality);
    return bytes;
}

// Something like a photo: smooth light, shapes with edges and a little sensor grain, saved by a camera at 92.
QByteArray cameraJpeg()
{
    QImage image(4000, 3000, QImage::Format_RGB32);
    QPainter painter(&image);
    QLinearGradient sky(0, 0, 0, 3000);
    sky.setColorAt(0, QColor(110, 160, 220));
    sky.setColorAt(1, QColor(230, 210, 170));
    painter.fillRect(image.rect(), sky);
    QRandomGenerator random(12);
    painter.setRenderHint(QPainter::Antialiasing);
    for (int i = 0; i < 400; ++i) {
        painter.setBrush(QColor::fromHsv(random.bounded(360), random.bounded(40, 200), random.bounded(60, 250)));
        painter.setPen(Qt::NoPen);
        painter.drawEllipse(QPointF(random.bounded(4000), random.bounded(3000)), random.bounded(20, 300),
                            random.bounded(20, 300));
    }
    painter.end();
    for (int y = 0; y < image.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const int grain = int(random.bounded(9)) - 4;
            const QRgb p = line[x];
            line[x] = qRgb(std::clamp(qRed(p) + grain, 0, 255), std::clamp(qGreen(p) + grain, 0, 255),
                           std::clamp(qBlue(p) + grain, 0, 255));
        }
    }
    return encoded(image, "JPEG", 92);
}

QByteArray noisePng()
{
    QImage image(4000, 3000, QImage::Format_RGB32);
    QRandomGenerator random(7);
    for (int y = 0; y < image.height(); ++y) {
        auto *line = reinterpret_cast<quint32 *>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x)
            line[x] = 0xff000000u | (random.generate() & 0xffffffu);
    }
    return encoded(image, "PNG", -1);
}

void run(benchmark::State &state, const QByteArray &bytes)
{
    for (auto _ : state) {
        std::optional<FeedbackImage> image = FeedbackImage::prepare(bytes);
        if (!image)
            state.SkipWithError("unusable");
        benchmark::DoNotOptimize(image);
    }
}

void BM_FeedbackImageCameraJpeg(benchmark::State &state)
{
    static const QByteArray bytes = cameraJpeg();
    run(state, bytes);
}
BENCHMARK(BM_FeedbackImageCameraJpeg)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_FeedbackImageNoiseWorstCase(benchmark::State &state)
{
    static const QByteArray bytes = noisePng();
    run(state, bytes);
}
BENCHMARK(BM_FeedbackImageNoiseWorstCase)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace bench_feedback_image_detail

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

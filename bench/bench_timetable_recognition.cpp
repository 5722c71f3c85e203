// Text recognition of an imported timetable with English and Simplified Chinese: one A4 page rendered at 2600
// pixels, and the whole recognition of seven such pages, the most one import reads. A page must stay under 8 s on
// one core, so that a seven-image import is read within a minute. The process is held to one core.
#include "timetable/import/timetable_importer.h"

#include <QBuffer>
#include <QCoroTask>
#include <QFont>
#include <QGuiApplication>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <benchmark/benchmark.h>
#include <sched.h>

using namespace pelko;
using namespace pelko::TimetableImporter;
using namespace Qt::StringLiterals;

namespace bench_timetable_recognition_detail {

// A week's grid on an A4 page: weekdays across, times down, a course in most cells, in both scripts.
QImage page()
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter writer(&buffer);
    writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF()));
    writer.setResolution(72);
    QPainter painter(&writer);
    QFont font(u"Noto Sans CJK SC"_s);
    font.setPixelSize(11);
    painter.setFont(font);
    const QStringList days{u"Monday"_s, u"Tuesday"_s, u"Wednesday"_s, u"Thursday"_s, u"Friday"_s};
    const QStringList courses{u"高等数学"_s, u"Linear Algebra"_s, u"大学物理"_s, u"English Writing"_s,
                              u"程序设计"_s, u"Physics Lab"_s, u"线性代数"_s};
    for (int d = 0; d < days.size(); ++d)
        painter.drawText(QPointF(110 + d * 95, 60), days[d]);
    for (int row = 0; row < 12; ++row) {
        painter.drawText(QPointF(30, 100 + row * 60), u"%1:00"_s.arg(8 + row));
        for (int d = 0; d < days.size(); ++d) {
            if ((row + d) % 3 == 2)
                continue;
            painter.drawText(QPointF(110 + d * 95, 100 + row * 60), courses[(row * 5 + d) % courses.size()]);
            painter.drawText(QPointF(110 + d * 95, 116 + row * 60), u"Room %1-%2"_s.arg(d + 1).arg(100 + row));
        }
    }
    painter.end();
    return pdfPageImages(bytes).value(0);
}

Recognition recognition()
{
    return Recognition{TextRecognizer::system(), {u"zh-Hans-CN"_s, u"en-US"_s}};
}

} // namespace bench_timetable_recognition_detail

static void BM_RecognizeA4Page(benchmark::State &state)
{
    using namespace bench_timetable_recognition_detail;
    const QImage image = page();
    for (auto _ : state) {
        const auto result = QCoro::waitFor(recognize({{u"week.pdf"_s, image}}, recognition()));
        if (!result.value)
            state.SkipWithError("recognition failed");
    }
}
BENCHMARK(BM_RecognizeA4Page)->Unit(benchmark::kMillisecond)->Iterations(2);

static void BM_RecognizeSevenPages(benchmark::State &state)
{
    using namespace bench_timetable_recognition_detail;
    const QImage image = page();
    QList<NamedImage> images;
    for (int i = 0; i < kMaxImages; ++i)
        images.append({u"week.pdf"_s, image});
    for (auto _ : state) {
        const auto result = QCoro::waitFor(recognize(images, recognition()));
        if (!result.value)
            state.SkipWithError("recognition failed");
    }
}
BENCHMARK(BM_RecognizeSevenPages)->Unit(benchmark::kMillisecond)->Iterations(1);

int main(int argc, char **argv)
{
    // One core for the process and every thread it starts, the engine's among them.
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(sched_getcpu() >= 0 ? sched_getcpu() : 0, &one);
    sched_setaffinity(0, sizeof(one), &one);
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

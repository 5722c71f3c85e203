// A paste into a practice answer is clamped to the answer's budget before the field lays it out, so the clamp must
// stay below what a paste can notice even for a book: 100,000 characters of mixed Latin and CJK text cut to the
// longest prefix that fits in under 20 ms, which the binary search over the characters promises.
#include "ui/review/practice_budget.h"

#include <QCoreApplication>
#include <benchmark/benchmark.h>

using namespace pelko;

namespace bench_practice_clamp_detail {

QString mixedText(qsizetype size)
{
    const QString pattern = QStringLiteral("The light reactions 光合作用 happen in the thylakoid 类囊体膜上 membranes. ");
    QString text;
    text.reserve(size + pattern.size());
    while (text.size() < size)
        text += pattern;
    text.truncate(size);
    return text;
}

void BM_PracticeClampPaste(benchmark::State &state)
{
    const QString pasted = mixedText(100000);
    const QString start = QStringLiteral("My answer: ");
    for (auto _ : state) {
        QString kept = practiceClampAnswer(start, start + pasted);
        benchmark::DoNotOptimize(kept);
    }
}
BENCHMARK(BM_PracticeClampPaste)->Unit(benchmark::kMillisecond);

} // namespace bench_practice_clamp_detail

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

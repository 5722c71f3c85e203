// Every recorded practice answer reseals the account's whole practice file, so encoding and sealing the states of
// a busy account must stay well below what a keystroke can notice: 300 sets of 20 graded answers of 600
// characters, encoded and sealed in under 10 ms.
#include "review/practice_vault.h"

#include <QCoreApplication>
#include <QUuid>
#include <benchmark/benchmark.h>

using namespace pelko;

namespace bench_practice_vault_detail {

constexpr int kSets = 300;
constexpr int kEntries = 20;

const PracticeVault::States &states()
{
    static const PracticeVault::States built = [] {
        PracticeVault::States made;
        for (int s = 0; s < kSets; ++s) {
            ReviewPracticeState state;
            state.current = QStringLiteral("p3");
            state.currentAt = QStringLiteral("2026-03-01T10:00:00.125Z");
            for (int e = 0; e < kEntries; ++e) {
                PracticeGrade grade{QStringLiteral("partial"), 6, {}, {QStringLiteral("the membrane")},
                                    QStringLiteral("Name the gradient that drives the flow.")};
                state.entries.insert(QStringLiteral("px%1").arg(e, 12, 16, QLatin1Char('0')),
                                     {QString(600, QChar(char16_t(u'a' + e % 26))), grade, e % 7 == 0,
                                      QStringLiteral("2026-03-01T09:%1:00.000Z").arg(e, 2, 10, QLatin1Char('0')), {}});
            }
            made.insert(QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper(), state);
        }
        return made;
    }();
    return built;
}

void BM_PracticeEncodeAndSeal(benchmark::State &state)
{
    const QByteArray key(PracticeVault::kKeyBytes, 'k');
    for (auto _ : state) {
        std::optional<QByteArray> sealed = PracticeVault::seal(PracticeVault::encode(states()), key);
        if (!sealed)
            state.SkipWithError("sealing failed");
        benchmark::DoNotOptimize(sealed);
    }
}
BENCHMARK(BM_PracticeEncodeAndSeal)->Unit(benchmark::kMillisecond);

} // namespace bench_practice_vault_detail

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

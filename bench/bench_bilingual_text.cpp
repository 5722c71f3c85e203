// The pair lookup runs for every rendered label: Chinese and English must cost no table access, only the ten
// table-served languages go to their tables.
#include "core/app_identity.h"
#include "core/app_language.h"
#include "core/bilingual_text.h"
#include "core/settings.h"

#include <QCoreApplication>
#include <benchmark/benchmark.h>

using namespace pelko;

namespace bench_bilingual_text_detail {

void useLanguage(AppLanguage language)
{
    Settings::setStandard(std::make_shared<Settings>());
    AppLanguage::resetForTesting();
    AppLanguage::applyLive(language);
}

void lookup(benchmark::State &state, AppLanguage language, bool withArgument)
{
    useLanguage(language);
    const QString zh = QStringLiteral("来自录音：讲座");
    const LocalizedText plain(QStringLiteral("Recording"));
    const LocalizedText withValue(QStringLiteral("From recording: %@"), {QStringLiteral("Lecture")});
    for (auto _ : state)
        benchmark::DoNotOptimize(bilingualText(zh, withArgument ? withValue : plain));
}

// Inside the namespace: the macros paste their argument into a variable name, which a qualified name breaks.
BENCHMARK_CAPTURE(lookup, zhHans, AppLanguage::zhHans, false);
BENCHMARK_CAPTURE(lookup, en, AppLanguage::en, false);
BENCHMARK_CAPTURE(lookup, ja_table, AppLanguage::ja, false);
BENCHMARK_CAPTURE(lookup, en_with_value, AppLanguage::en, true);
BENCHMARK_CAPTURE(lookup, ja_table_with_value, AppLanguage::ja, true);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    applyApplicationIdentity();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

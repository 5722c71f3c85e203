// The live notes make the canonical JSON of the whole notes document and its fingerprint on every change they
// consider sending, so both must stay cheap for a long document (about 2,000 paragraphs).
#include "core/app_identity.h"
#include "model/document/summary_document.h"
#include "model/stable_hash.h"

#include <QCoreApplication>
#include <benchmark/benchmark.h>

using namespace pelko;

namespace bench_document_canonical_detail {

// A mix of what long notes hold: headings, lists, styled runs that were cut into pieces by editing, line breaks,
// links and time references.
std::vector<DocBlock> largeDocument(int blockCount)
{
    std::vector<DocBlock> blocks;
    blocks.reserve(blockCount);
    for (int i = 0; i < blockCount; ++i) {
        DocBlock block;
        block.kind = i % 40 == 0 ? DocBlock::Kind::h2 : (i % 3 == 0 ? DocBlock::Kind::bullet : DocBlock::Kind::text);
        block.origin = i % 7 == 0 ? std::optional<qint64>(i / 2) : std::nullopt;
        block.runs.push_back({.text = QStringLiteral("第 %1 段：讲座笔记 with some English words, ").arg(i)});
        block.runs.push_back({.text = QStringLiteral("重点"), .bold = true});
        block.runs.push_back({.text = QStringLiteral("内容"), .bold = true});
        block.runs.push_back({.text = QStringLiteral(" see https://example.org/a/b\r\nnext line")});
        if (i % 5 == 0)
            block.runs.push_back({.text = QStringLiteral("00:12:34"), .segment = i});
        blocks.push_back(std::move(block));
    }
    return blocks;
}

void canonicalForm(benchmark::State &state)
{
    const std::vector<DocBlock> blocks = largeDocument(int(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(SummaryDocument::canonical(blocks));
}

void canonicalJson(benchmark::State &state)
{
    const std::vector<DocBlock> blocks = largeDocument(int(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(SummaryDocument::canonicalJSON(blocks));
}

void fingerprint(benchmark::State &state)
{
    const std::vector<DocBlock> blocks = largeDocument(int(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(fnv1aHash(SummaryDocument::canonicalJSON(blocks)));
}

void hashOnly(benchmark::State &state)
{
    const QString json = SummaryDocument::canonicalJSON(largeDocument(int(state.range(0))));
    for (auto _ : state)
        benchmark::DoNotOptimize(fnv1aHash(json));
    state.SetBytesProcessed(state.iterations() * json.toUtf8().size());
}

// Inside the namespace: the macros paste their argument into a variable name, which a qualified name breaks.
BENCHMARK(canonicalForm)->Arg(2000)->Unit(benchmark::kMillisecond);
BENCHMARK(canonicalJson)->Arg(2000)->Unit(benchmark::kMillisecond);
BENCHMARK(fingerprint)->Arg(2000)->Unit(benchmark::kMillisecond);
BENCHMARK(hashOnly)->Arg(2000)->Unit(benchmark::kMillisecond);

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

// The desktop search's index file: 5,000 recordings indexed in batches of 100, then the shell's two-term query as
// the search provider answers it (every row read and matched case-folded). The query is to stay under 50 ms.
#include "core/app_identity.h"
#include "integrations/search/spotlight_index.h"
#include "platform/search_index.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <QUuid>
#include <benchmark/benchmark.h>

using namespace pelko;

namespace bench_search_index_detail {

constexpr int kRecordings = 5000;

QList<SpotlightIndex::Entry> entries()
{
    QList<SpotlightIndex::Entry> result;
    for (int i = 0; i < kRecordings; ++i) {
        // An overview and the start of the notes: about 1,000 characters of mixed text each.
        const QString detail = QStringLiteral("第 %1 讲 概述：矩阵、向量空间与线性变换。Eigenvalues and the rank of a matrix. ")
                                   .arg(i)
                                   .repeated(8);
        result.append({QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper(),
                       i % 100 == 0 ? QStringLiteral("Linear Algebra %1").arg(i) : QStringLiteral("Lecture %1").arg(i),
                       detail, Date::fromUnixSeconds(1.7e9 + i), 1.7e9 + i});
    }
    return result;
}

QList<SearchItem> items(const QList<SpotlightIndex::Entry> &entries)
{
    QList<SearchItem> result;
    for (const SpotlightIndex::Entry &entry : entries)
        result.append(SpotlightIndex::item(entry));
    return result;
}

void BM_IndexAll(benchmark::State &state)
{
    const QList<SearchItem> all = items(entries());
    for (auto _ : state) {
        QTemporaryDir dir;
        SqliteSearchIndex index(dir.filePath(QStringLiteral("search-index.sqlite")));
        for (qsizetype start = 0; start < all.size(); start += SpotlightIndex::kBatchSize) {
            if (!index.indexItems(all.mid(start, SpotlightIndex::kBatchSize)))
                state.SkipWithError("indexing failed");
        }
    }
}

void BM_TwoTermQuery(benchmark::State &state)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("search-index.sqlite"));
    {
        SqliteSearchIndex index(path);
        const QList<SearchItem> all = items(entries());
        for (qsizetype start = 0; start < all.size(); start += SpotlightIndex::kBatchSize)
            index.indexItems(all.mid(start, SpotlightIndex::kBatchSize));
    }
    for (auto _ : state) {
        const QList<SearchItem> found =
            SqliteSearchIndex::query(path, {QStringLiteral("linear"), QStringLiteral("alg")});
        if (found.size() != SqliteSearchIndex::kMaxResults)
            state.SkipWithError("wrong number of results");
    }
}

} // namespace bench_search_index_detail

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    applyApplicationIdentity();
    benchmark::Initialize(&argc, argv);
    benchmark::RegisterBenchmark("SearchIndex/index 5000", bench_search_index_detail::BM_IndexAll)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("SearchIndex/two-term query", bench_search_index_detail::BM_TwoTermQuery)
        ->Unit(benchmark::kMillisecond);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

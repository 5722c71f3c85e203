// The desktop search's index file: 5,000 recordings indexed in batches of 100, then the shell's two-term query as
// the search provider answers it (every row read and matched case-folded). The query is to stay under 50 ms.
// Also the main thread's share of a first run over 5,000 recordings (the rest, decoding their texts included,
// runs on the sync's worker): reading the recordings, the stamps read before and written after.
#include "core/app_identity.h"
#include "core/settings.h"
#include "integrations/search/spotlight_index.h"
#include "model/document/summary_document.h"
#include "model/meeting_project.h"
#include "model/meeting_summary.h"
#include "platform/search_index.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <QUuid>
#include <benchmark/benchmark.h>
#include <memory>
#include <vector>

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

void BM_MainThreadShare(benchmark::State &state)
{
    std::vector<std::unique_ptr<MeetingProject>> owned;
    QList<MeetingProject *> projects;
    for (int i = 0; i < kRecordings; ++i) {
        auto project = std::make_unique<MeetingProject>(QStringLiteral("Lecture %1").arg(i), SourceKind::recording);
        MeetingSummary summary;
        summary.overview = QStringLiteral("第 %1 讲 概述：矩阵、向量空间与线性变换。").arg(i).repeated(6);
        project->setSummary(summary);
        DocBlock block;
        block.runs.push_back(DocRun{.text = QStringLiteral("Eigenvalues and the rank of a matrix. ").repeated(20)});
        project->setNotesDocument(SummaryDocument{.blocks = {block}});
        projects.append(project.get());
        owned.push_back(std::move(project));
    }
    // What the worker hands back after indexing them all.
    SpotlightIndex::Bookkeeping done;
    for (const SpotlightIndex::Entry &entry : SpotlightIndex::entries(projects))
        done.stamps.insert(entry.id, entry.updated);
    QTemporaryDir dir;
    int round = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // A settings file of its own each round, so that the stamps are written, not found unchanged.
        auto settings = std::make_unique<Settings>(dir.filePath(QStringLiteral("settings-%1.json").arg(++round)));
        state.ResumeTiming();
        const QList<SpotlightIndex::EntrySource> sources = SpotlightIndex::entrySources(projects);
        benchmark::DoNotOptimize(SpotlightIndex::loadBookkeeping(*settings));
        SpotlightIndex::saveBookkeeping(*settings, done);
        if (sources.size() != kRecordings || !settings->lastWriteSucceeded())
            state.SkipWithError("stamps not written");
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
    benchmark::RegisterBenchmark("SearchIndex/main-thread share of a run, 5000",
                                 bench_search_index_detail::BM_MainThreadShare)
        ->Unit(benchmark::kMillisecond);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

// The library at the size of a heavy user's: 10,000 projects saved, loaded, searched; the saves a user makes in a
// library of 10,000 hour-long lectures (lecture_library.h); and the decode cache that every view of a transcript
// goes through.
#include "core/app_identity.h"
#include "lecture_library.h"
#include "library/library_filtering.h"
#include "library/library_store.h"
#include "model/decode_cache.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

using namespace pelko;

namespace bench_project_store_detail {

constexpr int kProjects = 10000;

QString searchTextOf(int n)
{
    // About a page of lower-cased text per project; one in a hundred mentions the searched word.
    QString text = QStringLiteral("lecture %1\ncard summary of the session\nlecture-%1.m4a\n").arg(n);
    for (int i = 0; i < 40; ++i)
        text += QStringLiteral("line %1 of the transcript of project %2 about thermodynamics\n").arg(i).arg(n);
    if (n % 100 == 0)
        text += QStringLiteral("entropy\n");
    return text;
}

void insertProjects(LibraryStore &store)
{
    for (int n = 0; n < kProjects; ++n) {
        auto project = std::make_unique<MeetingProject>(QStringLiteral("Lecture %1").arg(n), SourceKind::recording);
        project->setSearchText(searchTextOf(n));
        project->setTranscriptData(QByteArray("[]"));
        project->setDurationSeconds(3600);
        store.insert(std::move(project));
    }
}

// One saved library of 10,000 projects, made once for the read benchmarks.
const QString &savedLibrary()
{
    static QTemporaryDir dir;
    static const QString path = [] {
        const QString file = dir.filePath(QStringLiteral("Pelko.store"));
        auto store = std::move(*LibraryStore::open(file));
        insertProjects(*store);
        if (!store->save())
            qFatal("could not save the benchmark library");
        return file;
    }();
    return path;
}

void BM_InsertAndSave10k(benchmark::State &state)
{
    for (auto _ : state) {
        state.PauseTiming();
        QTemporaryDir dir;
        auto store = std::move(*LibraryStore::open(dir.filePath(QStringLiteral("Pelko.store"))));
        store->setAutosaveEnabled(false);
        state.ResumeTiming();
        insertProjects(*store);
        benchmark::DoNotOptimize(store->save());
    }
    state.SetItemsProcessed(state.iterations() * kProjects);
}

// A library opened afresh: every row becomes an object.
void BM_FetchAll10kCold(benchmark::State &state)
{
    const QString &path = savedLibrary();
    for (auto _ : state) {
        state.PauseTiming();
        auto store = std::move(*LibraryStore::open(path));
        state.ResumeTiming();
        auto projects = store->fetchProjects();
        benchmark::DoNotOptimize(projects->size());
        state.PauseTiming();
        store.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kProjects);
}

// The first read of a signed-in start: the projects not in the bin, newest first, from a library opened afresh.
void BM_FetchActive10kCold(benchmark::State &state)
{
    const QString &path = savedLibrary();
    for (auto _ : state) {
        state.PauseTiming();
        auto store = std::move(*LibraryStore::open(path));
        state.ResumeTiming();
        auto projects = store->fetchProjects(activeProjectsQuery());
        if (!projects || projects->size() != kProjects)
            state.SkipWithError("wrong number of projects");
        state.PauseTiming();
        store.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kProjects);
}

// The same fetch again: rows map to the objects already made.
void BM_FetchAll10kWarm(benchmark::State &state)
{
    auto store = std::move(*LibraryStore::open(savedLibrary()));
    store->fetchProjects();
    for (auto _ : state)
        benchmark::DoNotOptimize(store->fetchProjects()->size());
    state.SetItemsProcessed(state.iterations() * kProjects);
}

void BM_SearchText10k(benchmark::State &state)
{
    auto store = std::move(*LibraryStore::open(savedLibrary()));
    store->fetchProjects();
    const RecordQuery query{
        RecordFilter::where(MeetingProject::Property::searchText, RecordFilter::Op::contains, u"entropy"_qs), {}};
    for (auto _ : state) {
        const auto found = store->fetchProjects(query);
        if (found->size() != kProjects / 100)
            state.SkipWithError("wrong number of matches");
    }
    state.SetItemsProcessed(state.iterations() * kProjects);
}

// The same search while every project has unsaved edits: matched in memory instead of by SQLite.
void BM_SearchText10kUnsaved(benchmark::State &state)
{
    auto store = std::move(*LibraryStore::open(savedLibrary()));
    store->setAutosaveEnabled(false);
    for (MeetingProject *project : store->fetchProjects().value_or(QList<MeetingProject *>()))
        project->setTitle(project->title());
    const RecordQuery query{
        RecordFilter::where(MeetingProject::Property::searchText, RecordFilter::Op::contains, u"entropy"_qs), {}};
    for (auto _ : state)
        benchmark::DoNotOptimize(store->fetchProjects(query)->size());
    state.SetItemsProcessed(state.iterations() * kProjects);
    store->rollback();
}

QByteArray hourLongTranscript()
{
    QList<TranscriptSegment> segments;
    for (int i = 0; i < 1200; ++i)
        segments << bench_lectures::lectureLine(i);
    return encodeStoredList(segments).value();
}

void BM_DecodeCacheHit(benchmark::State &state)
{
    DecodeCache cache;
    const QByteArray data = hourLongTranscript();
    const QByteArray copy(data.constData(), data.size()); // equal bytes, other memory: a full comparison
    const QUuid id = QUuid::createUuid();
    cache.decode<TranscriptSegment>(DecodeCache::kTranscript, id, data);
    for (auto _ : state)
        benchmark::DoNotOptimize(cache.decode<TranscriptSegment>(DecodeCache::kTranscript, id, copy));
}

void BM_DecodeCacheMiss(benchmark::State &state)
{
    DecodeCache cache;
    const QByteArray data = hourLongTranscript();
    for (auto _ : state)
        benchmark::DoNotOptimize(cache.decode<TranscriptSegment>(DecodeCache::kTranscript, QUuid::createUuid(), data));
}

// Inside the namespace: the macros paste their argument into a variable name, which a qualified name breaks.
BENCHMARK(BM_InsertAndSave10k)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_FetchAll10kCold)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FetchActive10kCold)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FetchAll10kWarm)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SearchText10k)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SearchText10kUnsaved)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DecodeCacheHit)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DecodeCacheMiss)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    applyApplicationIdentity();
    benchmark::Initialize(&argc, argv);
    bench_lectures::registerSaveBenchmarks();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

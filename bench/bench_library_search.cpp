// Searching a heavy user's library at typing speed: 10,000 lectures with about 60 KB of search text each (an hour
// of transcript), searched through the search index and, beside it in the same run, by the scan of every row that
// answered searches before the index. Also: what a save costs with the index (lecture_library.h), and what the index
// costs on disk.
#include "core/app_identity.h"
#include "lecture_library.h"
#include "library/library_search_index.h"
#include "library/library_store.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <benchmark/benchmark.h>
#include <random>

using namespace pelko;

namespace bench_library_search_detail {

using namespace bench_lectures;

QSqlDatabase scanConnection()
{
    const QString name = QStringLiteral("bench-scan");
    if (QSqlDatabase::contains(name))
        return QSqlDatabase::database(name);
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
    db.setDatabaseName(library().path);
    db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
    db.open();
    return db;
}

void BM_SearchIndexed(benchmark::State &state, const QString &needle, int expected)
{
    LibraryStore &store = warmStore();
    const RecordQuery query{RecordFilter::where(MeetingProject::Property::searchText, RecordFilter::Op::contains,
                                                needle),
                            {}};
    for (auto _ : state) {
        const auto found = store.fetchProjects(query);
        if (!found || found->size() != expected)
            state.SkipWithError("wrong number of matches");
    }
}

// What the store ran for every search before the index.
void BM_SearchScan(benchmark::State &state, const QString &needle, int expected)
{
    QSqlDatabase db = scanConnection();
    for (auto _ : state) {
        QSqlQuery query(db);
        query.setForwardOnly(true);
        query.prepare(QStringLiteral(R"(SELECT "pk" FROM "MeetingProject" WHERE instr("searchText", ?) > 0)"));
        query.addBindValue(needle);
        query.exec();
        int found = 0;
        while (query.next())
            ++found;
        if (found != expected)
            state.SkipWithError("wrong number of matches");
    }
}

// The form in which the index takes a lecture's text: every trigram once.
void BM_IndexedForm(benchmark::State &state)
{
    std::mt19937 random(7);
    const QString text = lectureText(7, random);
    qsizetype size = 0;
    for (auto _ : state)
        size = LibrarySearchIndex::indexedForm(text).size();
    state.counters["text_chars"] = double(text.size());
    state.counters["form_chars"] = double(size);
}

// The file with the index, and the share of it that the index takes.
void reportSizes()
{
    const Library &built = library();
    QSqlDatabase db = scanConnection();
    QSqlQuery query(db);
    if (!query.exec(QStringLiteral("SELECT sum(pgsize) FROM dbstat WHERE name LIKE 'MeetingProjectSearch%'"))
        || !query.next())
        qFatal("could not measure the index: %s", qPrintable(query.lastError().text()));
    const qint64 indexBytes = query.value(0).toLongLong();
    const qint64 fileBytes = sizeOf(built.path);
    const auto megabytes = [](qint64 bytes) { return QString::number(double(bytes) / 1e6, 'f', 1).toStdString() + " MB"; };
    benchmark::AddCustomContext("library", std::to_string(kProjects) + " lectures of "
                                               + std::to_string(kTextSize / 1000) + " KB, built in "
                                               + QString::number(built.buildSeconds, 'f', 1).toStdString() + " s");
    benchmark::AddCustomContext("file with the index", megabytes(fileBytes));
    benchmark::AddCustomContext("file without the index", megabytes(fileBytes - indexBytes));
    benchmark::AddCustomContext("the index", megabytes(indexBytes));
}

void registerAll()
{
    struct Search {
        const char *name;
        QString needle;
        int expected;
    };
    const Search searches[] = {
        {"word in 1%", QString::fromUtf8(kWordInOnePercent), kProjects / 100},
        {"word in none", QStringLiteral("zymurgy"), 0},
        {"cjk in 1%", QString::fromUtf8(kCjkInOnePercent), kProjects / 100},
        {"2 characters", QStringLiteral("en"), kProjects},
        {"2 cjk characters in 1%", QStringLiteral("熵增"), kProjects / 100},
    };
    for (const Search &search : searches) {
        benchmark::RegisterBenchmark((std::string("Search/indexed/") + search.name).c_str(), BM_SearchIndexed,
                                     search.needle, search.expected)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark((std::string("Search/scan/") + search.name).c_str(), BM_SearchScan,
                                     search.needle, search.expected)
            ->Unit(benchmark::kMillisecond);
    }
    benchmark::RegisterBenchmark("IndexedForm/one lecture", BM_IndexedForm)->Unit(benchmark::kMicrosecond);
    bench_lectures::registerSaveBenchmarks();
}

} // namespace bench_library_search_detail

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    applyApplicationIdentity();
    benchmark::Initialize(&argc, argv);
    bench_library_search_detail::reportSizes();
    bench_library_search_detail::registerAll();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

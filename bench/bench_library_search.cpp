// Searching a heavy user's library at typing speed: 10,000 lectures with about 60 KB of search text each (an hour
// of transcript), searched through the search index as typing asks (each search new to the store: "typed"), the
// same search asked again ("again"), and, beside them in the same run, by the scan of every row that answered
// searches before the index. Also: what a save costs with the index (lecture_library.h), and what the index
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
#include <QStringList>
#include <benchmark/benchmark.h>
#include <random>

using namespace pelko;
using namespace Qt::StringLiterals;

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

// The same query asked again and again: after the first, answered by what the store kept of it.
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

// A search as typing asks it: each keystroke a query the store has not just answered. The store keeps the answers
// of its last few large fetches until it changes, so the same query asked again in a loop (the "again" rows) is
// answered from memory; here, before each timed search, the store answers other searches of many matches, more
// of them than it keeps answers of, as the keystrokes and other views of a session do.
void BM_SearchTyped(benchmark::State &state, const QString &needle, int expected)
{
    LibraryStore &store = warmStore();
    const auto contains = [](const QString &text) {
        return RecordQuery{RecordFilter::where(MeetingProject::Property::searchText, RecordFilter::Op::contains, text),
                           {}};
    };
    // Pairs of letters in most lectures' text, none of them a needle measured.
    const QStringList others{u"th"_s, u"he"_s, u"an"_s, u"er"_s, u"re"_s, u"ou"_s, u"at"_s, u"ar"_s,
                             u"al"_s, u"it"_s, u"ic"_s, u"st"_s, u"or"_s, u"te"_s, u"ti"_s, u"ha"_s};
    const RecordQuery query = contains(needle);
    for (auto _ : state) {
        state.PauseTiming();
        for (const QString &other : others) {
            if (!store.fetchProjects(contains(other)))
                state.SkipWithError("a search failed");
        }
        state.ResumeTiming();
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
        benchmark::RegisterBenchmark((std::string("Search/typed/") + search.name).c_str(), BM_SearchTyped,
                                     search.needle, search.expected)
            ->Unit(benchmark::kMillisecond)
            ->Iterations(40);
        benchmark::RegisterBenchmark((std::string("Search/again/") + search.name).c_str(), BM_SearchIndexed,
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

// Searching a heavy user's library at typing speed: 10,000 lectures with about 60 KB of search text each (an hour
// of transcript), searched through the search index and, beside it in the same run, by the scan of every row that
// answered searches before the index. Also: what one save costs with the index, and what the index costs on disk.
#include "core/app_identity.h"
#include "library/library_search_index.h"
#include "library/library_store.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <random>

using namespace pelko;

namespace bench_library_search_detail {

constexpr int kProjects = 10000;
constexpr qsizetype kTextSize = 60000;

// Spoken English of a lecture; no word holds "entropy" or "zymurgy".
constexpr const char *kWords[] = {
    "the", "of", "and", "to", "a", "in", "is", "that", "it", "for", "on", "with", "as", "this", "we", "be", "are",
    "at", "so", "can", "what", "you", "not", "by", "or", "have", "from", "an", "if", "then", "which", "there",
    "their", "these", "those", "will", "would", "could", "should", "might", "also", "just", "like", "very", "much",
    "more", "most", "some", "any", "each", "every", "other", "another", "same", "different", "first", "second",
    "third", "last", "next", "one", "two", "three", "four", "five", "ten", "hundred", "thousand", "half", "energy",
    "heat", "temperature", "system", "work", "pressure", "volume", "gas", "law", "process", "state", "equation",
    "change", "thermal", "equilibrium", "molecules", "kinetic", "internal", "reversible", "irreversible", "cycle",
    "engine", "efficiency", "carnot", "transfer", "boundary", "surroundings", "isolated", "closed", "open",
    "adiabatic", "isothermal", "isobaric", "ideal", "constant", "specific", "capacity", "question", "example",
    "problem", "let", "us", "look", "now", "here", "right", "okay", "think", "about", "really", "going", "because",
    "when", "where", "why", "how", "who", "lecture", "today", "class", "week", "homework", "exam", "chapter",
    "section", "figure", "slide", "note", "important", "remember", "board", "write", "down", "derive", "assume",
    "suppose", "consider", "notice", "obviously", "clearly", "basically", "actually", "roughly", "exactly",
    "quantity", "measure", "unit", "joule", "kelvin", "celsius", "pascal", "mole", "particle", "container",
    "piston", "cylinder", "reservoir", "hot", "cold", "warm", "cool", "fast", "slow", "large", "small", "high",
    "low", "increase", "decrease", "grow", "shrink", "expand", "compress", "flow", "direction", "spontaneous",
    "probability", "microstate", "macrostate", "disorder", "order", "statistical", "mechanics", "boltzmann",
    "constant", "logarithm", "function", "variable", "derivative", "integral", "partial", "total", "differential",
    "path", "independent", "dependent", "graph", "curve", "area", "under", "above", "below", "between", "through",
    "during", "before", "after", "while", "until", "since", "again", "still", "already", "never", "always",
    "often", "sometimes", "usually", "maybe", "perhaps", "yes", "no", "good", "great", "fine", "well", "sure",
    "mean", "means", "meaning", "called", "known", "given", "taken", "made", "done", "seen", "shown", "found",
    "student", "students", "professor", "office", "hours", "friday", "monday", "lab", "report", "due", "grade",
    "textbook", "page", "problem", "set", "solution", "answer", "wrong", "correct", "careful", "sign", "minus",
    "plus", "times", "divided", "equals", "squared", "root", "ratio", "fraction", "percent", "average", "sum",
};
// Glossary lines of a bilingual summary; none holds 熵.
constexpr const char *kTerms[] = {
    "heat 热量", "work 功", "temperature 温度", "pressure 压强", "volume 体积", "internal energy 内能",
    "equilibrium 平衡", "reversible process 可逆过程", "heat engine 热机", "efficiency 效率",
    "ideal gas 理想气体", "adiabatic 绝热", "isothermal 等温", "specific heat 比热容", "reservoir 热库",
    "microstate 微观状态", "probability 概率", "first law 第一定律", "boundary 边界", "cycle 循环",
};

constexpr const char *kWordInOnePercent = "entropy";
constexpr const char *kCjkInOnePercent = "熵增原理";

// About an hour of transcript, lower-cased as the search text is: numbered sentences of lecture English, a
// glossary line now and then. One lecture in a hundred mentions entropy, another one in a hundred 熵增原理.
QString lectureText(int n, std::mt19937 &random)
{
    QString text = QStringLiteral("thermodynamics lecture %1\nthe first and second law in practice\nlecture-%1.m4a\n")
                       .arg(n);
    text.reserve(kTextSize + 200);
    std::uniform_int_distribution<int> word(0, int(std::size(kWords)) - 1);
    std::uniform_int_distribution<int> term(0, int(std::size(kTerms)) - 1);
    std::uniform_int_distribution<int> length(6, 18);
    int line = 0;
    while (text.size() < kTextSize) {
        ++line;
        if (line == 400 && n % 100 == 7)
            text += QStringLiteral("so the %1 of an isolated system never decreases\n").arg(QLatin1StringView(kWordInOnePercent));
        if (line == 600 && n % 100 == 57)
            text += QStringLiteral("%1 second law 热力学第二定律\n").arg(QString::fromUtf8(kCjkInOnePercent));
        if (line % 12 == 0) {
            text += QString::fromUtf8(kTerms[term(random)]) + u'\n';
            continue;
        }
        const int words = length(random);
        for (int i = 0; i < words; ++i) {
            text += QLatin1StringView(kWords[word(random)]);
            text += i + 1 < words ? u' ' : u'\n';
        }
    }
    return text;
}

qint64 sizeOf(const QString &path)
{
    return QFileInfo(path).size() + QFileInfo(path + u"-wal").size();
}

struct Library {
    QTemporaryDir dir;
    QString path;
    double buildSeconds = 0;
};

// Built once, through the store, the way a library fills up: a hundred saves of a hundred lectures each.
Library &library()
{
    static Library built = [] {
        Library library;
        library.path = library.dir.filePath(QStringLiteral("Pelko.store"));
        std::mt19937 random(20240601);
        QElapsedTimer timer;
        timer.start();
        auto store = std::move(*LibraryStore::open(library.path));
        store->setAutosaveEnabled(false);
        for (int n = 0; n < kProjects; ++n) {
            auto project = std::make_unique<MeetingProject>(QStringLiteral("Lecture %1").arg(n), SourceKind::recording);
            project->setSearchText(lectureText(n, random));
            project->setDurationSeconds(3600);
            store->insert(std::move(project));
            if (n % 100 == 99 && !store->save())
                qFatal("could not save the benchmark library");
        }
        store.reset();
        library.buildSeconds = double(timer.elapsed()) / 1000;
        return library;
    }();
    return built;
}

// The library opened as the home view holds it: every project read once.
LibraryStore &warmStore()
{
    static std::unique_ptr<LibraryStore> store = [] {
        auto opened = std::move(*LibraryStore::open(library().path));
        opened->setAutosaveEnabled(false);
        if (!opened->isSearchIndexed() || opened->fetchProjects()->size() != kProjects)
            qFatal("the benchmark library is not as built");
        return opened;
    }();
    return *store;
}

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

// One lecture's save after an edit, one save per iteration; the percentiles are of single saves.
void BM_SaveOneProject(benchmark::State &state, bool textChanges)
{
    LibraryStore &store = warmStore();
    const QList<MeetingProject *> projects = store.fetchProjects().value();
    std::vector<double> milliseconds;
    int n = 0;
    for (auto _ : state) {
        MeetingProject *project = projects[(n * 37) % kProjects];
        const auto start = std::chrono::steady_clock::now();
        if (textChanges)
            project->setSearchText(project->searchText() + QStringLiteral("a note added later, number %1\n").arg(n));
        else
            project->setTitle(QStringLiteral("Lecture, renamed %1").arg(n));
        if (!store.save())
            state.SkipWithError("save failed");
        milliseconds.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
        ++n;
    }
    std::sort(milliseconds.begin(), milliseconds.end());
    const auto percentile = [&](double p) {
        return milliseconds[std::min(milliseconds.size() - 1, size_t(p * double(milliseconds.size())))];
    };
    state.counters["p50_ms"] = percentile(0.50);
    state.counters["p99_ms"] = percentile(0.99);
    state.counters["max_ms"] = milliseconds.back();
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
    benchmark::RegisterBenchmark("Save/text changed", BM_SaveOneProject, true)
        ->Unit(benchmark::kMillisecond)
        ->Iterations(500);
    benchmark::RegisterBenchmark("Save/title changed", BM_SaveOneProject, false)
        ->Unit(benchmark::kMillisecond)
        ->Iterations(500);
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

#pragma once
// The library of a heavy user, shared by the benchmarks that measure it: 10,000 lectures with about 60 KB of search
// text each (an hour of transcript), built once per program through the store. Also the saves a user makes in it,
// timed one by one on the thread that saves, with the largest size the write-ahead log reaches meanwhile.
#include "library/library_maintenance.h"
#include "library/library_store.h"
#include "model/transcript_segment.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QEventLoop>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <array>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstring>
#include <random>
#include <sqlite3.h>
#include <string>
#include <time.h>
#include <unistd.h>

namespace pelko::bench_lectures {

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
inline QString lectureText(int n, std::mt19937 &random)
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

inline qint64 sizeOf(const QString &path)
{
    return QFileInfo(path).size() + QFileInfo(path + u"-wal").size();
}

struct Library {
    QTemporaryDir dir;
    QString path;
    double buildSeconds = 0;
};

// Built once, through the store, the way a library fills up: a hundred saves of a hundred lectures each.
inline Library &library()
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

// Line `n` of a lecture's transcript, three seconds each.
inline TranscriptSegment lectureLine(int n)
{
    TranscriptSegment segment;
    segment.id = n;
    segment.start = n * 3.0;
    segment.end = n * 3.0 + 2.5;
    segment.speaker = QStringLiteral("Speaker 1");
    segment.text = QStringLiteral("sentence number %1 of an hour-long lecture on thermodynamics").arg(n);
    return segment;
}

// Lets the store's maintenance merge the index that the bulk build left and checkpoint the log, as they are in a
// library at rest: the saves below are timed against that, not against the tidying after the build.
inline void settle(LibraryStore &store)
{
    LibraryMaintenance *maintenance = store.maintenance();
    if (!maintenance)
        return;
    QObject context;
    bool merging = true;
    QObject::connect(maintenance, &LibraryMaintenance::merged, &context, [&merging] { merging = true; });
    while (merging) {
        merging = false;
        QEventLoop wait;
        QTimer::singleShot(LibraryMaintenance::kQuietTime * 2, &wait, &QEventLoop::quit);
        wait.exec();
    }
}

// The library opened as the home view holds it: every project read once.
inline LibraryStore &warmStore()
{
    static std::unique_ptr<LibraryStore> store = [] {
        auto opened = std::move(*LibraryStore::open(library().path));
        opened->setAutosaveEnabled(false);
        if (!opened->isSearchIndexed() || opened->fetchProjects()->size() != kProjects)
            qFatal("the benchmark library is not as built");
        settle(*opened);
        return opened;
    }();
    return *store;
}

// Where the saving thread's time goes, save by save: SQLite's own time for each kind of statement the store runs
// (from the connection's profile trace), the wait before the transaction begins (the write turn the store shares
// with its maintenance), and what is left: the store's own work between statements (encoding, the index's form of
// the text, binding, signals).
class SaveTrace
{
public:
    enum Phase { waitBefore, begin, readOld, indexDelete, indexInsert, rowWrite, commit, otherSql, ownWork, kPhases };
    static constexpr std::array<const char *, kPhases> kNames{"wait", "begin", "read_old", "idx_del", "idx_ins",
                                                              "row", "commit", "sql_other", "own"};

    // Traces the store's connection: the one of the saving thread whose name the store gave it.
    explicit SaveTrace(LibraryStore &store)
    {
        for (const QString &name : QSqlDatabase::connectionNames()) {
            if (!name.startsWith(u"pelko.library.") || name.endsWith(u".maintenance"))
                continue;
            const QSqlDatabase db = QSqlDatabase::database(name, false);
            if (db.databaseName() != store.filePath() || !db.isOpen())
                continue;
            const QVariant handle = db.driver()->handle();
            m_db = *static_cast<sqlite3 *const *>(handle.constData());
        }
        if (m_db)
            sqlite3_trace_v2(m_db, SQLITE_TRACE_STMT | SQLITE_TRACE_PROFILE, &SaveTrace::traced, this);
    }
    ~SaveTrace()
    {
        if (m_db)
            sqlite3_trace_v2(m_db, 0, nullptr, nullptr);
    }

    void start()
    {
        int current = 0, highest = 0;
        if (m_db)
            sqlite3_db_status(m_db, SQLITE_DBSTATUS_CACHE_WRITE, &current, &highest, 1);
        m_current = {};
        m_running.clear();
        m_start = std::chrono::steady_clock::now();
        m_firstStatement = true;
    }
    // Ends the save that start() began; `total` is its wall time.
    void finish(double total)
    {
        double traced = 0;
        for (int phase = 0; phase < ownWork; ++phase)
            traced += m_current[size_t(phase)];
        m_current[ownWork] = std::max(0.0, total - traced);
        int current = 0, highest = 0;
        if (m_db)
            sqlite3_db_status(m_db, SQLITE_DBSTATUS_CACHE_WRITE, &current, &highest, 0);
        m_pages += current;
        for (int phase = 0; phase < kPhases; ++phase)
            m_saves[size_t(phase)].push_back(m_current[size_t(phase)]);
    }
    // Mean and 99th percentile of each phase, in milliseconds; the pages each save wrote to the log.
    void report(benchmark::State &state)
    {
        if (!m_saves[0].empty())
            state.counters["log_pages"] = double(m_pages) / double(m_saves[0].size());
        for (int phase = 0; phase < kPhases; ++phase) {
            std::vector<double> &values = m_saves[size_t(phase)];
            if (values.empty())
                continue;
            double sum = 0;
            for (double value : values)
                sum += value;
            std::sort(values.begin(), values.end());
            state.counters[std::string(kNames[size_t(phase)]) + "_avg"] = sum / double(values.size());
            state.counters[std::string(kNames[size_t(phase)]) + "_p99"] =
                values[std::min(values.size() - 1, size_t(0.99 * double(values.size())))];
        }
    }

private:
    // Times come from the steady clock at each statement's first step and at its end: SQLite's own profile times
    // are whole milliseconds. Statements that the search index runs inside the store's statements are part of
    // those and not counted again.
    static int traced(unsigned type, void *context, void *statement, void *)
    {
        auto *trace = static_cast<SaveTrace *>(context);
        const auto now = std::chrono::steady_clock::now();
        if (type == SQLITE_TRACE_STMT) {
            trace->m_running.emplace_back(statement, now);
            return 0;
        }
        const auto running = std::find_if(trace->m_running.rbegin(), trace->m_running.rend(),
                                          [statement](const auto &entry) { return entry.first == statement; });
        if (running == trace->m_running.rend())
            return 0;
        const auto started = running->second;
        trace->m_running.erase(std::next(running).base());
        if (!trace->m_running.empty())
            return 0;
        const double ms = std::chrono::duration<double, std::milli>(now - started).count();
        const char *sql = sqlite3_sql(static_cast<sqlite3_stmt *>(statement));
        const auto is = [sql](const char *prefix) { return sql && std::strncmp(sql, prefix, std::strlen(prefix)) == 0; };
        Phase phase = otherSql;
        if (is("BEGIN")) {
            phase = begin;
            if (trace->m_firstStatement)
                trace->m_current[waitBefore] +=
                    std::chrono::duration<double, std::milli>(started - trace->m_start).count();
        } else if (is("COMMIT")) {
            phase = commit;
        } else if (is("SELECT")) {
            phase = readOld;
        } else if (is("INSERT INTO \"MeetingProjectSearch")) {
            // Both tables of the index, the trigrams' and the pairs'.
            phase = std::strstr(sql, "'delete'") ? indexDelete : indexInsert;
        } else if (is("UPDATE") || is("INSERT") || is("DELETE")) {
            phase = rowWrite;
        }
        trace->m_firstStatement = false;
        trace->m_current[size_t(phase)] += ms;
        return 0;
    }

    sqlite3 *m_db = nullptr;
    std::chrono::steady_clock::time_point m_start;
    std::vector<std::pair<void *, std::chrono::steady_clock::time_point>> m_running;
    bool m_firstStatement = false;
    qint64 m_pages = 0;
    std::array<double, kPhases> m_current{};
    std::array<std::vector<double>, kPhases> m_saves;
};

inline double threadCpuMilliseconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

inline double processCpuMilliseconds()
{
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

enum class SaveKind {
    textChanged,   // an edit of the summary: the search text and its index change
    titleChanged,  // a rename: one short column
    recordingLine, // the recorder after each committed line: the transcript grows by one, the duration moves on
};

// One save per iteration; the percentiles are of single saves, as the thread that saves waits for them.
inline void BM_Save(benchmark::State &state, SaveKind kind)
{
    LibraryStore &store = warmStore();
    const QString logPath = library().path + u"-wal";
    const QList<MeetingProject *> projects = store.fetchProjects().value();
    MeetingProject *recording = nullptr;
    QList<TranscriptSegment> lines;
    if (kind == SaveKind::recordingLine) {
        auto project = std::make_unique<MeetingProject>(QStringLiteral("Recording"), SourceKind::recording);
        recording = store.insert(std::move(project));
        if (!store.save())
            state.SkipWithError("save failed");
    }
    std::vector<double> milliseconds;
    qint64 largestLog = 0;
    int n = 0;
    SaveTrace trace(store);
    const double threadCpuBefore = threadCpuMilliseconds();
    const double processCpuBefore = processCpuMilliseconds();
    for (auto _ : state) {
        MeetingProject *project = projects[(n * 37) % kProjects];
        trace.start();
        const auto start = std::chrono::steady_clock::now();
        switch (kind) {
        case SaveKind::textChanged:
            project->setSearchText(project->searchText() + QStringLiteral("a note added later, number %1\n").arg(n));
            break;
        case SaveKind::titleChanged:
            project->setTitle(QStringLiteral("Lecture, renamed %1").arg(n));
            break;
        case SaveKind::recordingLine:
            lines << lectureLine(n);
            recording->setTranscript(lines);
            recording->setDurationSeconds(n * 3.0 + 2.5);
            recording->setUpdatedAt(Date::fromReferenceSeconds(800000000.0 + n * 3.0));
            break;
        }
        if (!store.save())
            state.SkipWithError("save failed");
        milliseconds.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
        trace.finish(milliseconds.back());
        largestLog = std::max(largestLog, QFileInfo(logPath).size());
        ++n;
    }
    std::sort(milliseconds.begin(), milliseconds.end());
    const auto percentile = [&](double p) {
        return milliseconds[std::min(milliseconds.size() - 1, size_t(p * double(milliseconds.size())))];
    };
    state.counters["p50_ms"] = percentile(0.50);
    state.counters["p99_ms"] = percentile(0.99);
    state.counters["max_ms"] = milliseconds.back();
    state.counters["wal_max_MB"] = double(largestLog) / 1e6;
    // CPU per save: the saving thread's, and the whole process's (the maintenance worker's included).
    state.counters["cpu_ms"] = (threadCpuMilliseconds() - threadCpuBefore) / double(milliseconds.size());
    state.counters["cpu_all_ms"] = (processCpuMilliseconds() - processCpuBefore) / double(milliseconds.size());
    trace.report(state);
}

// The floor under every save: one 4 KB write and its sync, beside the library's file, in the same run.
inline void BM_BareSync(benchmark::State &state)
{
    QFile file(QFileInfo(library().path).dir().filePath(QStringLiteral("sync-probe")));
    if (!file.open(QIODevice::ReadWrite))
        state.SkipWithError("cannot write beside the library");
    const QByteArray page(4096, 'x');
    std::vector<double> milliseconds;
    int n = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        file.seek(qint64(n++ % 64) * page.size());
        file.write(page);
        file.flush();
        ::fdatasync(file.handle());
        milliseconds.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
    std::sort(milliseconds.begin(), milliseconds.end());
    state.counters["p50_ms"] = milliseconds[milliseconds.size() / 2];
    state.counters["p99_ms"] = milliseconds[std::min(milliseconds.size() - 1, milliseconds.size() * 99 / 100)];
}

inline void registerSaveBenchmarks()
{
    benchmark::RegisterBenchmark("Save/bare 4 KB sync", BM_BareSync)->Unit(benchmark::kMillisecond)->Iterations(500);
    benchmark::RegisterBenchmark("Save/text changed", BM_Save, SaveKind::textChanged)
        ->Unit(benchmark::kMillisecond)
        ->Iterations(500);
    benchmark::RegisterBenchmark("Save/title changed", BM_Save, SaveKind::titleChanged)
        ->Unit(benchmark::kMillisecond)
        ->Iterations(500);
    benchmark::RegisterBenchmark("Save/recording, 2000 one-line saves", BM_Save, SaveKind::recordingLine)
        ->Unit(benchmark::kMillisecond)
        ->Iterations(2000);
}

} // namespace pelko::bench_lectures

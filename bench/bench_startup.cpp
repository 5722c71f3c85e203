// Time from process start until the main window answers a click: Pelko beside a bare Qt Widgets window started the
// same way in the same run, on a fresh profile, on a signed-out profile whose file from an older build's guest
// library ("default.store") holds 10,000 projects (a signed-out start keeps its library in memory and does not read
// that file, so this measures the start beside such a file, not its library), and on a signed-in profile whose
// account library opens at start: 10,000 recordings as a student has them (transcripts, summaries, deadlines,
// notes, folders, review sets; user_library.h). Each program reports the milliseconds itself
// (ui/kit/first_paint_probe.h), with the number of shared libraries it had mapped by then (the "libs" counter), and
// exits. Pelko shows its window first and makes its pages on the next turn of the event loop; the "content_ms"
// counter is the median time at which those pages had painted. Once a program's window (Pelko's pages) has painted,
// it is clicked, and the click is answered only when the event loop gets to it, behind whatever the start queued
// meanwhile: the "beside bare" benchmarks start the two programs in turn and report Pelko's answer to the click over
// the bare window's: warm (the profile's caches kept from the start before) and cold (every start on a fresh copy of
// the profile, with empty caches). Runs offscreen, so no display is needed; the signed-in profile keeps its session
// in the Secret Service of the session bus the run is given (scripts/run-bench.sh starts a private one), and its
// server is a closed port on this machine. "Settling" keeps the signed-in program running for ten seconds after the
// click on its pages, while what the start began (the read of the library ahead, the sweep of what an ended program
// left unfinished, the events' reminders, the retried sign-in) settles, and reports the longest stretch of its main
// thread between two turns of the event loop in that time and how many were longer than a frame (16 ms) and than
// 50 ms (medians of the runs). Target: none over a frame.
#include "program_profile.h"

#include "core/app_identity.h"
#include "core/app_paths.h"
#include "core/settings.h"
#include "library/library_container.h"
#include "platform/keychain_store.h"
#include "library/library_store.h"
#include "model/meeting_project.h"
#include "review/review_store.h"
#include "user_library.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <optional>
#include <vector>

namespace pelko::bench_startup_detail {

using bench_program::profileEnvironment;

struct FirstPaint {
    double ms = -1;
    int sharedLibraries = 0;
    // Pelko makes its pages on the turn after the window's first frame: when they had painted.
    double contentMs = 0;
    // When the click made once the window (Pelko's pages) had painted was answered.
    double inputMs = -1;
    // With a settling time: the main thread's longest stretch in it and its stretches over 16 and 50 ms.
    double settleLongestMs = -1;
    double settleOver16 = 0;
    double settleOver50 = 0;
};

// Milliseconds from the spawn to the program's first painted frame, as the program measured it.
FirstPaint firstPaint(const QString &program, const QString &profileRoot, bool signedIn = false, int settleMs = 0)
{
    QProcess process;
    QProcessEnvironment environment = profileEnvironment(profileRoot);
    if (signedIn) {
        // The session is read from the run's Secret Service; the account's server refuses at once, as an offline
        // start would, so no reply of a network weighs on the figure.
        const QString bus = qEnvironmentVariable("DBUS_SESSION_BUS_ADDRESS");
        if (!bus.isEmpty())
            environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), bus);
        environment.insert(QStringLiteral("PELKO_API_BASE_URL"), QStringLiteral("http://127.0.0.1:9"));
    }
    const auto t0 = std::chrono::steady_clock::now().time_since_epoch();
    environment.insert(QStringLiteral("PELKO_BENCH_T0"),
                       QString::number(std::chrono::duration_cast<std::chrono::nanoseconds>(t0).count()));
    if (settleMs > 0)
        environment.insert(QStringLiteral("PELKO_BENCH_SETTLE_MS"), QString::number(settleMs));
    process.setProcessEnvironment(environment);
    process.start(program, {QStringLiteral("-PelkoSkipOnboarding"), QStringLiteral("-PelkoSkipLaunchIntro")});
    if (!process.waitForFinished(60'000)) {
        // What the program said before it stopped answering is what tells why.
        process.kill();
        process.waitForFinished();
        std::fprintf(stderr, "%s did not finish; it wrote:\n%s\n%s\n", qPrintable(program),
                     process.readAllStandardOutput().right(2000).constData(),
                     process.readAllStandardError().right(4000).constData());
        return {};
    }
    const QByteArray output = process.readAllStandardOutput();
    const auto field = [&output](const QByteArray &name) -> std::optional<double> {
        const qsizetype at = output.indexOf(QByteArray(name + ' '));
        if (at < 0)
            return std::nullopt;
        const qsizetype start = at + name.size() + 1;
        return output.mid(start, output.indexOf('\n', start) - start).trimmed().toDouble();
    };
    return {field("first-paint-ms").value_or(-1), int(field("shared-libraries").value_or(0)),
            field("content-paint-ms").value_or(0), field("input-ms").value_or(-1),
            field("settle-longest-ms").value_or(-1), field("settle-over-16ms").value_or(0),
            field("settle-over-50ms").value_or(0)};
}

// A profile whose older build's guest library file ("default.store") holds 10,000 projects; a signed-out start
// does not open it.
QString largeProfile()
{
    static QTemporaryDir root;
    static bool made = false;
    if (!made) {
        made = true;
        qputenv("XDG_DATA_HOME", (root.path() + QStringLiteral("/data")).toUtf8());
        resetAppSupportFolderForTesting();
        auto store = LibraryStore::open(appSupportFolder() + QStringLiteral("/default.store"));
        if (store) {
            for (int i = 0; i < 10'000; ++i)
                (*store)->insert(std::make_unique<MeetingProject>(QStringLiteral("Lecture %1").arg(i), SourceKind::audio));
            (void)(*store)->save();
        }
    }
    return root.path();
}

constexpr auto kUserID = "bench-user-1";

// A profile signed in to an account whose library holds 10,000 recordings as a student has them: the session in the
// Secret Service, the account's store in its folder, its review sets in its review file. Made once; the cold runs
// copy it. Empty when no Secret Service took the session.
QString signedInProfile()
{
    static QTemporaryDir root;
    static bool made = false;
    static bool usable = false;
    if (!made) {
        made = true;
        const QJsonObject user{{QStringLiteral("id"), QString::fromLatin1(kUserID)},
                               {QStringLiteral("email"), QStringLiteral("ana@example.com")},
                               {QStringLiteral("name"), QStringLiteral("Ana")},
                               {QStringLiteral("providers"), QJsonArray{QStringLiteral("email")}}};
        const QJsonObject session{{QStringLiteral("session_token"), QStringLiteral("tok-bench")},
                                  {QStringLiteral("user"), user}};
        usable = KeychainStore::save(QString::fromUtf8(QJsonDocument(session).toJson(QJsonDocument::Compact)),
                                     KeychainStore::Key::accountSession);
        qputenv("XDG_DATA_HOME", (root.path() + QStringLiteral("/data")).toUtf8());
        qputenv("XDG_CONFIG_HOME", (root.path() + QStringLiteral("/config")).toUtf8());
        resetAppSupportFolderForTesting();
        LibraryStore &store = LibraryContainer::shared().container(QString::fromLatin1(kUserID));
        ReviewStore review;
        review.load(QString::fromLatin1(kUserID));
        usable = bench_user_library::fill(store, review) && usable;
        LibraryContainer::resetForTesting();
    }
    return usable ? root.path() : QString();
}

// A copy of the profile's data and settings in `into`, with no caches: the first start after an installation or
// after the caches were cleared.
bool copyProfile(const QString &from, const QString &into)
{
    for (const QString &part : {QStringLiteral("/data"), QStringLiteral("/config")}) {
        QDirIterator files(from + part, QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
        while (files.hasNext()) {
            const QString source = files.next();
            const QString target = into + source.mid(from.size());
            if (!QDir().mkpath(QFileInfo(target).path()) || !QFile::copy(source, target))
                return false;
        }
    }
    return true;
}

void runStartup(benchmark::State &state, const QString &program, bool large)
{
    std::vector<double> contentMs;
    std::vector<double> inputMs;
    for (auto _ : state) {
        QTemporaryDir fresh;
        const FirstPaint paint = firstPaint(program, large ? largeProfile() : fresh.path());
        if (paint.ms < 0 || paint.inputMs < 0) {
            state.SkipWithError("the program did not report a painted frame and an answered click");
            return;
        }
        state.SetIterationTime(paint.ms / 1000.0);
        state.counters["libs"] = paint.sharedLibraries;
        contentMs.push_back(paint.contentMs);
        inputMs.push_back(paint.inputMs);
    }
    if (!contentMs.empty()) {
        std::sort(contentMs.begin(), contentMs.end());
        std::sort(inputMs.begin(), inputMs.end());
        state.counters["content_ms"] = contentMs[contentMs.size() / 2];
        state.counters["answer_ms"] = inputMs[inputMs.size() / 2];
    }
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// The two programs' figures of a run started in turn: each iteration timed by Pelko's answer to the click, the
// medians and their ratio reported at the end, with Pelko's content paint beside them.
struct BesideBare {
    std::vector<double> bareMs;
    std::vector<double> contentMs;
    std::vector<double> answerMs;

    bool add(benchmark::State &state, const FirstPaint &bare, const FirstPaint &pelko)
    {
        if (bare.inputMs < 0 || pelko.inputMs < 0 || pelko.contentMs <= 0) {
            state.SkipWithError("a program did not report its painted frames and its answered click");
            return false;
        }
        state.SetIterationTime(pelko.inputMs / 1000.0);
        bareMs.push_back(bare.inputMs);
        contentMs.push_back(pelko.contentMs);
        answerMs.push_back(pelko.inputMs);
        return true;
    }

    void report(benchmark::State &state) const
    {
        if (answerMs.empty())
            return;
        state.counters["bare_ms"] = median(bareMs);
        state.counters["content_ms"] = median(contentMs);
        state.counters["answer_ms"] = median(answerMs);
        state.counters["answer_vs_bare"] = median(answerMs) / median(bareMs);
    }
};

// The bound itself: Pelko's answer to a click on its pages beside the bare window's answer to a click on its first
// frame. The two start in turn, so that the machine's drift over the seconds of a run (a third of the bare window's
// figure on a busy desktop) weighs on both alike; "answer_vs_bare" is the median of Pelko's answer over the median
// of the bare window's.
void runAnswerBesideBare(benchmark::State &state)
{
    BesideBare figures;
    for (auto _ : state) {
        const FirstPaint bare = firstPaint(QStringLiteral(PELKO_BARE_WINDOW), largeProfile());
        const FirstPaint pelko = firstPaint(QStringLiteral(PELKO_PROGRAM), largeProfile());
        if (!figures.add(state, bare, pelko))
            return;
    }
    figures.report(state);
}

// The signed-in profile's answer beside the bare window, the two started in turn. Warm: one profile whose caches the
// start before left (a first start, not counted, fills them). Cold: each start on a fresh copy without caches, the
// bare window on a fresh profile too.
void runSignedInBesideBare(benchmark::State &state, bool cold)
{
    const QString profile = signedInProfile();
    if (profile.isEmpty()) {
        state.SkipWithError("no Secret Service took the session: run under scripts/run-bench.sh");
        return;
    }
    QTemporaryDir warm;
    if (!cold) {
        if (!copyProfile(profile, warm.path())) {
            state.SkipWithError("the profile could not be copied");
            return;
        }
        (void)firstPaint(QStringLiteral(PELKO_PROGRAM), warm.path(), true);
        (void)firstPaint(QStringLiteral(PELKO_BARE_WINDOW), warm.path());
    }
    BesideBare figures;
    for (auto _ : state) {
        state.PauseTiming();
        QTemporaryDir fresh;
        QTemporaryDir freshBare;
        if (cold && !copyProfile(profile, fresh.path())) {
            state.SkipWithError("the profile could not be copied");
            return;
        }
        state.ResumeTiming();
        const FirstPaint bare = firstPaint(QStringLiteral(PELKO_BARE_WINDOW), cold ? freshBare.path() : warm.path());
        const FirstPaint pelko = firstPaint(QStringLiteral(PELKO_PROGRAM), cold ? fresh.path() : warm.path(), true);
        if (!figures.add(state, bare, pelko))
            return;
    }
    figures.report(state);
}

// The signed-in profile, warm, kept running for ten seconds after the click: the main thread's stretches while
// what the start began settles.
void runSignedInSettling(benchmark::State &state)
{
    const QString profile = signedInProfile();
    if (profile.isEmpty()) {
        state.SkipWithError("no Secret Service took the session: run under scripts/run-bench.sh");
        return;
    }
    QTemporaryDir warm;
    if (!copyProfile(profile, warm.path())) {
        state.SkipWithError("the profile could not be copied");
        return;
    }
    (void)firstPaint(QStringLiteral(PELKO_PROGRAM), warm.path(), true);
    std::vector<double> longest;
    std::vector<double> over16;
    std::vector<double> over50;
    for (auto _ : state) {
        const FirstPaint pelko = firstPaint(QStringLiteral(PELKO_PROGRAM), warm.path(), true, 10'000);
        if (pelko.settleLongestMs < 0) {
            state.SkipWithError("the program did not report its settling");
            return;
        }
        state.SetIterationTime(pelko.settleLongestMs / 1000.0);
        longest.push_back(pelko.settleLongestMs);
        over16.push_back(pelko.settleOver16);
        over50.push_back(pelko.settleOver50);
    }
    if (longest.empty())
        return;
    state.counters["longest_stretch_ms"] = median(longest);
    state.counters["stretches_over_16ms"] = median(over16);
    state.counters["stretches_over_50ms"] = median(over50);
}

} // namespace pelko::bench_startup_detail

static void BM_BareWindow_FreshProfile(benchmark::State &state)
{
    pelko::bench_startup_detail::runStartup(state, QStringLiteral(PELKO_BARE_WINDOW), false);
}
static void BM_Pelko_FreshProfile(benchmark::State &state)
{
    pelko::bench_startup_detail::runStartup(state, QStringLiteral(PELKO_PROGRAM), false);
}
static void BM_BareWindow_Library10k(benchmark::State &state)
{
    pelko::bench_startup_detail::runStartup(state, QStringLiteral(PELKO_BARE_WINDOW), true);
}
static void BM_Pelko_Library10k(benchmark::State &state)
{
    pelko::bench_startup_detail::runStartup(state, QStringLiteral(PELKO_PROGRAM), true);
}
static void BM_AnswerBesideBare_Library10k(benchmark::State &state)
{
    pelko::bench_startup_detail::runAnswerBesideBare(state);
}
static void BM_AnswerBesideBare_SignedIn10k_Warm(benchmark::State &state)
{
    pelko::bench_startup_detail::runSignedInBesideBare(state, false);
}
static void BM_AnswerBesideBare_SignedIn10k_Cold(benchmark::State &state)
{
    pelko::bench_startup_detail::runSignedInBesideBare(state, true);
}
static void BM_Settling_SignedIn10k(benchmark::State &state)
{
    pelko::bench_startup_detail::runSignedInSettling(state);
}
BENCHMARK(BM_BareWindow_FreshProfile)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(15);
BENCHMARK(BM_Pelko_FreshProfile)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(15);
BENCHMARK(BM_BareWindow_Library10k)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(15);
BENCHMARK(BM_Pelko_Library10k)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(15);
BENCHMARK(BM_AnswerBesideBare_Library10k)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(21);
BENCHMARK(BM_AnswerBesideBare_SignedIn10k_Warm)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(21);
BENCHMARK(BM_AnswerBesideBare_SignedIn10k_Cold)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(21);
BENCHMARK(BM_Settling_SignedIn10k)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    pelko::applyApplicationIdentity();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

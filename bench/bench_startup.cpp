// Time from process start to the first painted main window: Pelko beside a bare Qt Widgets window started the same
// way in the same run, on a fresh profile and on a profile whose library holds 10,000 projects. Each program
// reports the milliseconds itself (ui/kit/first_paint_probe.h), with the number of shared libraries it had mapped by
// then (the "libs" counter), and exits. Pelko shows its window first and makes its pages on the next turn of the
// event loop; the "content_ms" counter is the median time at which those pages had painted. The last benchmark starts
// the two programs in turn and reports the pages' paint over the bare window's frame. Runs offscreen, so no display
// is needed.
#include "program_profile.h"

#include "core/app_identity.h"
#include "core/app_paths.h"
#include "core/settings.h"
#include "library/library_container.h"
#include "library/library_store.h"
#include "model/meeting_project.h"

#include <QCoreApplication>
#include <QDir>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <algorithm>
#include <chrono>
#include <optional>
#include <vector>

namespace pelko::bench_startup_detail {

using bench_program::profileEnvironment;

struct FirstPaint {
    double ms = -1;
    int sharedLibraries = 0;
    // Pelko makes its pages on the turn after the window's first frame: when they had painted.
    double contentMs = 0;
};

// Milliseconds from the spawn to the program's first painted frame, as the program measured it.
FirstPaint firstPaint(const QString &program, const QString &profileRoot)
{
    QProcess process;
    QProcessEnvironment environment = profileEnvironment(profileRoot);
    const auto t0 = std::chrono::steady_clock::now().time_since_epoch();
    environment.insert(QStringLiteral("PELKO_BENCH_T0"),
                       QString::number(std::chrono::duration_cast<std::chrono::nanoseconds>(t0).count()));
    process.setProcessEnvironment(environment);
    process.start(program, {QStringLiteral("-PelkoSkipOnboarding"), QStringLiteral("-PelkoSkipLaunchIntro")});
    if (!process.waitForFinished(60'000))
        return {};
    const QByteArray output = process.readAllStandardOutput();
    const auto field = [&output](const QByteArray &name) -> std::optional<double> {
        const qsizetype at = output.indexOf(QByteArray(name + ' '));
        if (at < 0)
            return std::nullopt;
        const qsizetype start = at + name.size() + 1;
        return output.mid(start, output.indexOf('\n', start) - start).trimmed().toDouble();
    };
    return {field("first-paint-ms").value_or(-1), int(field("shared-libraries").value_or(0)),
            field("content-paint-ms").value_or(0)};
}

// A profile whose guest-era library ("default.store") and settings hold 10,000 projects.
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

void runStartup(benchmark::State &state, const QString &program, bool large)
{
    std::vector<double> contentMs;
    for (auto _ : state) {
        QTemporaryDir fresh;
        const FirstPaint paint = firstPaint(program, large ? largeProfile() : fresh.path());
        if (paint.ms < 0) {
            state.SkipWithError("the program did not report a painted frame");
            return;
        }
        state.SetIterationTime(paint.ms / 1000.0);
        state.counters["libs"] = paint.sharedLibraries;
        contentMs.push_back(paint.contentMs);
    }
    if (!contentMs.empty()) {
        std::sort(contentMs.begin(), contentMs.end());
        state.counters["content_ms"] = contentMs[contentMs.size() / 2];
    }
}

// The bound itself: the pages' paint beside the bare window's first frame. The two start in turn, so that the
// machine's drift over the seconds of a run (a third of the bare window's figure on a busy desktop) weighs on both
// alike; "content_vs_bare" is the median of Pelko's content paint over the median of the bare window's frame.
void runContentBesideBare(benchmark::State &state)
{
    std::vector<double> bareMs;
    std::vector<double> contentMs;
    for (auto _ : state) {
        const FirstPaint bare = firstPaint(QStringLiteral(PELKO_BARE_WINDOW), largeProfile());
        const FirstPaint pelko = firstPaint(QStringLiteral(PELKO_PROGRAM), largeProfile());
        if (bare.ms < 0 || pelko.ms < 0 || pelko.contentMs <= 0) {
            state.SkipWithError("a program did not report its painted frames");
            return;
        }
        state.SetIterationTime(pelko.contentMs / 1000.0);
        bareMs.push_back(bare.ms);
        contentMs.push_back(pelko.contentMs);
    }
    const auto median = [](std::vector<double> values) {
        std::sort(values.begin(), values.end());
        return values[values.size() / 2];
    };
    if (!contentMs.empty()) {
        state.counters["bare_ms"] = median(bareMs);
        state.counters["content_ms"] = median(contentMs);
        state.counters["content_vs_bare"] = median(contentMs) / median(bareMs);
    }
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
static void BM_ContentBesideBare_Library10k(benchmark::State &state)
{
    pelko::bench_startup_detail::runContentBesideBare(state);
}
BENCHMARK(BM_BareWindow_FreshProfile)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(15);
BENCHMARK(BM_Pelko_FreshProfile)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(15);
BENCHMARK(BM_BareWindow_Library10k)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(15);
BENCHMARK(BM_Pelko_Library10k)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(15);
BENCHMARK(BM_ContentBesideBare_Library10k)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(21);

int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    pelko::applyApplicationIdentity();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

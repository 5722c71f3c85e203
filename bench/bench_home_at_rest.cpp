// Pelko left alone on Home for a minute: the program runs as a program of its own on a fresh profile, offscreen,
// without the onboarding and the launch intro, and after ten seconds for its launch work the next sixty are
// watched from outside through /proc. Nothing on Home changes but the ask card's slowly turning colours.
//
// Reported: the program's processor time as a share of one core ("cpu_percent"), the main thread's alone
// ("main_cpu_percent"), the main thread's wake-ups a second (its voluntary context switches, "main_wakeups_per_s")
// and the context switches a second of all its threads ("switches_per_s"). The bound: Home at rest costs next to
// nothing, under 1 % of a core and 20 wake-ups of the main thread a second; above it the program fails. Each frame
// of the card wakes the main thread once for its timer and again each time it waits for Qt's painting threads to
// finish their share of the fill, which on a busy machine happens more often: a calm run of the card's frame
// about once a second measures about 0.45 % and 6 wake-ups, a loaded one up to 0.6 % and 12.
#include "program_profile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QThread>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdio>
#include <unistd.h>

namespace pelko::bench_home_at_rest_detail {

constexpr int kSettleSeconds = 10;
constexpr int kWatchSeconds = 60;
constexpr double kMostCpuPercent = 1.0;
constexpr double kMostMainWakeupsPerSecond = 20;

// Whether a run went beyond the bound; the program then ends with a failure, after its figures.
bool &overBound()
{
    static bool over = false;
    return over;
}

using bench_program::profileEnvironment;

// What /proc tells of a running process at one moment.
struct Reading {
    double cpuSeconds = 0;
    double mainCpuSeconds = 0;
    qint64 mainWakeups = 0;
    qint64 switches = 0;
    std::chrono::steady_clock::time_point at;
};

// The "name: value" line of a status file.
qint64 statusField(const QByteArray &status, const QByteArray &name)
{
    const qsizetype at = status.indexOf(QByteArray(name + ':'));
    if (at < 0)
        return 0;
    const qsizetype start = at + name.size() + 1;
    return status.mid(start, status.indexOf('\n', start) - start).trimmed().toLongLong();
}

QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

Reading read(qint64 pid)
{
    Reading reading;
    reading.at = std::chrono::steady_clock::now();
    const QString process = QStringLiteral("/proc/%1").arg(pid);
    // utime and stime, the 14th and 15th fields, counted after the command's closing parenthesis; they include
    // the threads that have ended.
    const QByteArray stat = readAll(process + QStringLiteral("/stat"));
    const QList<QByteArray> fields = stat.mid(stat.lastIndexOf(')') + 2).split(' ');
    if (fields.size() > 12)
        reading.cpuSeconds =
            double(fields.at(11).toLongLong() + fields.at(12).toLongLong()) / double(sysconf(_SC_CLK_TCK));
    // The main thread's time on a processor, in nanoseconds, is the first field of its schedstat.
    const QByteArray schedstat = readAll(process + QStringLiteral("/task/%1/schedstat").arg(pid));
    reading.mainCpuSeconds = double(schedstat.split(' ').value(0).toLongLong()) / 1e9;
    reading.mainWakeups = statusField(readAll(process + QStringLiteral("/task/%1/status").arg(pid)),
                                      "voluntary_ctxt_switches");
    const QStringList tasks = QDir(process + QStringLiteral("/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString &task : tasks) {
        const QByteArray status = readAll(process + QStringLiteral("/task/") + task + QStringLiteral("/status"));
        reading.switches += statusField(status, "voluntary_ctxt_switches")
                            + statusField(status, "nonvoluntary_ctxt_switches");
    }
    return reading;
}

void BM_HomeAtRest(benchmark::State &state)
{
    for (auto _ : state) {
        QTemporaryDir profile;
        QProcess program;
        program.setProcessEnvironment(profileEnvironment(profile.path()));
        program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        program.start(QStringLiteral(PELKO_PROGRAM),
                      {QStringLiteral("-PelkoSkipOnboarding"), QStringLiteral("-PelkoSkipLaunchIntro")});
        if (!program.waitForStarted(60'000)) {
            state.SkipWithError("Pelko did not start");
            return;
        }
        const qint64 pid = program.processId();
        QThread::sleep(kSettleSeconds);
        const Reading first = read(pid);
        QThread::sleep(kWatchSeconds);
        const Reading last = read(pid);
        const bool running = program.state() == QProcess::Running;
        program.terminate();
        if (!program.waitForFinished(30'000))
            program.kill();
        if (!running) {
            state.SkipWithError("Pelko ended while it was watched");
            return;
        }
        const double seconds = std::chrono::duration<double>(last.at - first.at).count();
        const double cpu = 100.0 * (last.cpuSeconds - first.cpuSeconds) / seconds;
        const double wakeups = double(last.mainWakeups - first.mainWakeups) / seconds;
        state.SetIterationTime(seconds);
        state.counters["cpu_percent"] = cpu;
        state.counters["main_cpu_percent"] = 100.0 * (last.mainCpuSeconds - first.mainCpuSeconds) / seconds;
        state.counters["main_wakeups_per_s"] = wakeups;
        state.counters["switches_per_s"] = double(last.switches - first.switches) / seconds;
        if (cpu > kMostCpuPercent || wakeups > kMostMainWakeupsPerSecond)
            overBound() = true;
    }
}
BENCHMARK(BM_HomeAtRest)->UseManualTime()->Unit(benchmark::kSecond)->Iterations(1);

} // namespace pelko::bench_home_at_rest_detail

int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (pelko::bench_home_at_rest_detail::overBound()) {
        fprintf(stderr, "Home at rest costs more than %.1f %% of a core or %.0f wake-ups of the main thread a second\n",
                pelko::bench_home_at_rest_detail::kMostCpuPercent,
                pelko::bench_home_at_rest_detail::kMostMainWakeupsPerSecond);
        return 1;
    }
    return 0;
}

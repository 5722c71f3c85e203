// Half an hour of a lecture recorded through the recording page, on the manual clock: a final line every 4.3 s, the
// provisional text growing by a word every 0.4 s in between, the listening dots at their 15 frames a second, the
// list's glides and every other animation stepped with the clock at 60 frames a second, the page painted as the
// window would paint it. No audio: the recorder is handed the lines as its engine would hand them.
//
// Reported, as milliseconds of the main thread's processor time per second of recording (10 ms/s is 1 % of a
// core): the whole recording ("cpu_ms_per_s"), its first and last minute and its dearest minute (a cost that grows
// with the page shows there); then ten seconds at rest on the full page, the dots moving and nothing else
// ("rest_ms_per_s"), beside ten seconds of the dots alone on a page without lines ("dots_alone_ms_per_s"). Goal:
// the page at rest costs about what the dots alone cost ("rest_vs_dots" near 1). "wraps_per_s" counts the texts
// wrapped a second of recording.
#include "core/clock.h"
#include "recording/recording_controller.h"
#include "ui/recording/live_scroll_view.h"
#include "ui/recording/listening_dots.h"
#include "ui/recording/recording_workspace_view.h"
#include "ui/transcript/highlighted_text.h"
#include "widget_bench_main.h"

#include <QAnimationDriver>
#include <QCoreApplication>
#include <QStringList>
#include <algorithm>
#include <chrono>
#include <memory>
#include <time.h>
#include <vector>

namespace pelko::bench_recording_page_cpu_detail {

constexpr std::chrono::milliseconds kStep{16};
constexpr double kLineSeconds = 4.3;
constexpr double kWordSeconds = 0.4;
constexpr int kRecordingSeconds = 30 * 60;
constexpr int kRestSeconds = 10;

double threadMilliseconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

// Qt's animations (the list's glides, the fades) run on the manual clock, a frame at every step.
class ClockAnimationDriver final : public QAnimationDriver
{
public:
    explicit ClockAnimationDriver(Clock &clock) : m_clock(clock) {}
    qint64 elapsed() const override { return (m_clock.monotonicNow() - m_startedAt).count(); }

protected:
    void start() override
    {
        m_startedAt = m_clock.monotonicNow();
        QAnimationDriver::start();
    }

private:
    Clock &m_clock;
    Milliseconds m_startedAt{0};
};

// The recorder with its lines and provisional text set as its engine would set them.
class LectureRecorder final : public RecordingController
{
public:
    LectureRecorder() { setPhase(Phase::recording); }
    ~LectureRecorder() override { setPhase(Phase::idle); }

    void addLine(int index, const QString &text)
    {
        m_lines.append(TranscriptSegment{index, kLineSeconds * index, kLineSeconds * index + 4.0, std::nullopt, text,
                                         std::nullopt, false});
        setVolatileText(QString());
        setSegments(m_lines);
    }
    void hear(const QString &text) { setVolatileText(text); }

private:
    QList<TranscriptSegment> m_lines;
};

QString sentence(int index)
{
    static const QStringList words = QStringLiteral(
        "the lecturer goes on about the topic of the day and what the study measured when the enzyme binds its "
        "substrate at thirty seven degrees in a sentence that wraps once or twice in the window")
                                         .split(u' ');
    QStringList picked;
    const int length = 12 + index % 4 * 7;
    for (int i = 0; i < length; ++i)
        picked << words.at((index * 7 + i) % words.size());
    return QStringLiteral("Line %1: ").arg(index) + picked.join(u' ');
}

// A page on screen, its recorder, the manual clock and the animations driven by it.
struct Recording {
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
    std::unique_ptr<ClockAnimationDriver> driver;
    std::unique_ptr<LectureRecorder> recorder;
    std::unique_ptr<RecordingWorkspaceView> page;

    Recording()
    {
        Clock::setShared(clock);
        driver = std::make_unique<ClockAnimationDriver>(*clock);
        driver->install();
        recorder = std::make_unique<LectureRecorder>();
        RecordingWorkspaceView::Environment environment;
        environment.recorder = recorder.get();
        page = std::make_unique<RecordingWorkspaceView>(std::move(environment));
        page->resize(1240, 800);
        page->show();
        step();
    }
    ~Recording()
    {
        page.reset();
        recorder.reset();
        driver->uninstall();
        driver.reset();
        Clock::setShared(nullptr);
    }

    void step() const
    {
        clock->advance(kStep);
        driver->advance();
        QCoreApplication::processEvents();
    }
    // The clock at `seconds` since the recording began.
    double seconds() const { return double(clock->monotonicNow().count()) / 1000.0; }
};

void BM_RecordingPageHalfHour(benchmark::State &state)
{
    for (auto _ : state) {
        std::vector<double> minutes;
        double restPerSecond = 0;
        double dotsPerSecond = 0;
        quint64 wraps = 0;
        {
            Recording recording;
            const double began = recording.seconds();
            int lines = 0;
            int words = 0;
            const quint64 wrapsBefore = HighlightedText::layoutCount();
            double minuteStart = threadMilliseconds();
            for (int minute = 0; minute < kRecordingSeconds / 60;) {
                recording.step();
                const double at = recording.seconds() - began;
                if (at >= kLineSeconds * (lines + 1)) {
                    recording.recorder->addLine(lines, sentence(lines));
                    ++lines;
                    words = 0;
                } else if (at - kLineSeconds * lines >= kWordSeconds * (words + 1)) {
                    ++words;
                    recording.recorder->hear(sentence(lines + 1).section(u' ', 2, 1 + words));
                }
                if (at >= 60.0 * (minute + 1)) {
                    const double now = threadMilliseconds();
                    minutes.push_back((now - minuteStart) / 60.0);
                    minuteStart = now;
                    ++minute;
                }
            }
            wraps = HighlightedText::layoutCount() - wrapsBefore;

            // At rest on the full page: the provisional text stays, the dots move.
            recording.recorder->hear(QStringLiteral("and the next sentence"));
            recording.step();
            if (!recording.page->liveScroll()->dotsRunning())
                state.SkipWithError("the dots do not run");
            const double restStart = threadMilliseconds();
            const double restBegan = recording.seconds();
            while (recording.seconds() - restBegan < kRestSeconds)
                recording.step();
            restPerSecond = (threadMilliseconds() - restStart) / kRestSeconds;
        }
        {
            // The dots alone, on a page without lines.
            Recording dots;
            dots.recorder->hear(QStringLiteral("the lecturer goes on"));
            dots.step();
            const double start = threadMilliseconds();
            const double began = dots.seconds();
            while (dots.seconds() - began < kRestSeconds)
                dots.step();
            dotsPerSecond = (threadMilliseconds() - start) / kRestSeconds;
        }
        double total = 0;
        for (const double minute : minutes)
            total += minute;
        state.counters["cpu_ms_per_s"] = total / double(minutes.size());
        state.counters["first_minute_ms_per_s"] = minutes.front();
        state.counters["last_minute_ms_per_s"] = minutes.back();
        state.counters["dearest_minute_ms_per_s"] = *std::max_element(minutes.begin(), minutes.end());
        state.counters["rest_ms_per_s"] = restPerSecond;
        state.counters["dots_alone_ms_per_s"] = dotsPerSecond;
        state.counters["rest_vs_dots"] = restPerSecond / std::max(dotsPerSecond, 1e-6);
        state.counters["wraps_per_s"] = double(wraps) / kRecordingSeconds;
    }
}
BENCHMARK(BM_RecordingPageHalfHour)->Unit(benchmark::kSecond)->Iterations(1);

} // namespace pelko::bench_recording_page_cpu_detail

PELKO_WIDGET_BENCHMARK_MAIN()

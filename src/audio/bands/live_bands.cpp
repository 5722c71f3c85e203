/*
 * Drives the bars from three inputs: the viewer count, the recording flag and the foreground flag.
 * The methods that change an input end in applyRunningRule(), which starts or stops a repeating
 * timer whose callback calls tick(). A tick drains the feed, turns the samples into levels, steps
 * the springs towards them and publishes the result through setBands(). Stopping drops the
 * analyzer and zeroes the springs, so the next run begins from rest.
 */
#include "audio/bands/live_bands.h"

#include "audio/bands/band_sample_feed.h"
#include "audio/bands/band_analyzer.h"
#include "audio/bands/tuning_profile.h"
#include "core/clock.h"

#include <algorithm>
#include <chrono>
#include <cmath>

namespace pelko {

namespace live_bands_detail {

// 1/30 s to the millisecond the clock counts in.
constexpr Milliseconds kTickInterval{33};
constexpr double kFirstStep = 1.0 / 30.0;

CapsuleSpringSolver barSpring()
{
    const TuningProfile::SpringSettings &spring = TuningProfile::defaultProfile().spring;
    return CapsuleSpringSolver::fromDuration(spring.duration, spring.damping);
}

} // namespace live_bands_detail

LiveSpectrum &LiveSpectrum::shared()
{
    // Never deleted, so its destructor does not run at process exit, when the feed it would switch
    // off may already be gone.
    static LiveSpectrum *const spectrum = new LiveSpectrum(LiveSpectrumFeed::shared());
    return *spectrum;
}

LiveSpectrum::LiveSpectrum(Clock &clock, LiveSpectrumFeed &feed, QObject *parent)
    : QObject(parent)
    , m_clock(&clock)
    , m_feed(feed)
    , m_follower(kBandCount, live_bands_detail::barSpring())
{
}

LiveSpectrum::LiveSpectrum(LiveSpectrumFeed &feed, QObject *parent)
    : QObject(parent)
    , m_clock(nullptr)
    , m_feed(feed)
    , m_follower(kBandCount, live_bands_detail::barSpring())
{
}

Clock &LiveSpectrum::clock() const
{
    return m_clock ? *m_clock : Clock::shared();
}

LiveSpectrum::~LiveSpectrum()
{
    // The feed outlives us: leave it discarding again.
    if (m_link)
        m_feed.setEnabled(false);
}

void LiveSpectrum::addViewer(bool recording)
{
    ++m_viewers;
    applyRunningRule();
    if (recording != m_recording) {
        m_recording = recording;
        applyRunningRule();
    }
}

void LiveSpectrum::removeViewer()
{
    // Held at zero, so a surplus removal cannot cancel out a later addViewer().
    m_viewers = std::max(m_viewers - 1, 0);
    applyRunningRule();
}

void LiveSpectrum::setRecording(bool recording)
{
    if (recording == m_recording)
        return;
    m_recording = recording;
    applyRunningRule();
}

void LiveSpectrum::setForeground(bool foreground)
{
    m_foreground = foreground;
    applyRunningRule();
}

// May be called when nothing changed: start() keeps a running timer, and stop() returns early when
// already at rest.
void LiveSpectrum::applyRunningRule()
{
    if (m_viewers > 0 && m_recording && m_foreground)
        start();
    else
        stop();
}

void LiveSpectrum::start()
{
    if (m_link)
        return;
    m_feed.setEnabled(true);
    // Without this, the first tick after a pause would measure the whole pause and take the 0.1 s
    // maximum instead of 1/30 s.
    m_lastTick.reset();
    // The callback reads the time from the same clock that schedules it, even if the process clock
    // is replaced during the run.
    Clock &ticks = clock();
    m_link = ticks.repeat(live_bands_detail::kTickInterval, this, [this, &ticks] {
        tick(std::chrono::duration<double>(ticks.preciseMonotonicNow()).count());
    });
}

void LiveSpectrum::stop()
{
    // The bars can be off zero without a timer, since tick() is public and can be called directly;
    // they are then cleared here too.
    const bool atZero = std::all_of(m_bands.begin(), m_bands.end(), [](double value) { return value == 0.0; });
    if (!m_link && atZero)
        return;
    m_link.reset();
    m_feed.setEnabled(false);
    m_analyzer.reset();
    m_analyzerRate = 0;
    m_follower.reset(0);
    setBands(Bands{});
}

double LiveSpectrum::tickStep(std::optional<double> lastTick, double now)
{
    if (!lastTick)
        return live_bands_detail::kFirstStep;
    // A 2 s stall counts as 0.1 s, and two ticks at the same instant as 0.001 s, so the step stays
    // positive.
    return std::clamp(now - *lastTick, 0.001, 0.1);
}

void LiveSpectrum::tick(double now)
{
    const double dt = tickStep(m_lastTick, now);
    m_lastTick = now;

    const double rate = m_feed.drain(m_samples);
    if (rate > 0 && rate != m_analyzerRate) {
        // Another input: its buffered samples and smoothing belong to the old rate.
        m_analyzer = std::make_unique<SpectrumAnalyzer>(kBandCount, rate, TuningProfile::defaultProfile(), kReactivity,
                                                        kNoiseGateScale);
        m_analyzerRate = rate;
    }
    if (!m_analyzer)
        return;
    if (!m_samples.empty())
        m_analyzer->append(m_samples);

    // Runs on ticks without new samples too, so the springs keep moving between blocks.
    const std::vector<float> levels = m_analyzer->process(dt);
    m_targets.resize(levels.size());
    // NaN fails both comparisons and becomes 0; std::clamp would let it through to the springs.
    for (size_t i = 0; i < levels.size(); ++i)
        m_targets[i] = levels[i] >= 1.0f ? 1.0 : (levels[i] > 0.0f ? double(levels[i]) : 0.0);
    const std::vector<double> &positions = m_follower.step(m_targets, dt);

    const size_t n = std::min(positions.size(), m_bands.size());
    bool moved = false;
    // Measured against the last published bars, not the last step, so slow drift adds up: 0.0015
    // per tick is published on the second tick, at 0.003. One bar past the threshold publishes
    // them all.
    for (size_t i = 0; i < n && !moved; ++i)
        moved = std::abs(positions[i] - m_bands[i]) > kVisibleChange;
    if (!moved)
        return;
    Bands next = m_bands;
    std::copy_n(positions.begin(), n, next.begin());
    setBands(next);
}

void LiveSpectrum::setBands(const Bands &bands)
{
    if (bands == m_bands)
        return;
    m_bands = bands;
    Q_EMIT bandsChanged();
}

} // namespace pelko

#pragma once
// The six moving bars of the recording workspace. While a view shows them, the recording runs and the windows can
// be seen, a 30 Hz loop on the main thread drains the sample feed, runs the analyzer and moves a spring per bar
// towards its level; otherwise nothing runs and the feed discards every block at once.
//
// Whether the windows can be seen comes from above (AppVisibility lives in the UI kit): whoever owns the windows
// calls setForeground().
#include "audio/bands/capsule_spring_follower.h"

#include <QObject>
#include <array>
#include <memory>
#include <optional>
#include <vector>

namespace pelko {

class Clock;
class LiveSpectrumFeed;
class RepeatingTimer;
class SpectrumAnalyzer;

class LiveSpectrum : public QObject
{
    Q_OBJECT
public:
    static constexpr int kBandCount = 6;
    using Bands = std::array<double, kBandCount>;
    // The analyzer's settings for the bars.
    static constexpr double kReactivity = 1.6;
    static constexpr double kNoiseGateScale = 0.8;
    // Movements this small are not worth a repaint.
    static constexpr double kVisibleChange = 0.002;

    // The one spectrum of the process, on the process clock and feed, made on first use.
    static LiveSpectrum &shared();
    LiveSpectrum(Clock &clock, LiveSpectrumFeed &feed, QObject *parent = nullptr);
    // On the process clock of the moment.
    explicit LiveSpectrum(LiveSpectrumFeed &feed, QObject *parent = nullptr);
    ~LiveSpectrum() override;

    // Low to high frequency, nominally 0...1 (the springs may overshoot a little); zeros while stopped.
    const Bands &bands() const { return m_bands; }
    int viewers() const { return m_viewers; }
    bool recording() const { return m_recording; }
    bool foreground() const { return m_foreground; }
    bool isRunning() const { return m_link != nullptr; }

    // A view showing the bars appeared; `recording` says whether they should move (the recording is active and
    // reduce motion is off).
    void addViewer(bool recording);
    void removeViewer();
    // The shown view's flag changed.
    void setRecording(bool recording);
    // Whether any of the application's windows can be seen; true until told otherwise.
    void setForeground(bool foreground);

    // One step of the loop at monotonic time `now`, in seconds.
    void tick(double now);
    // The step a tick at `now` takes after one at `lastTick`: the time between, within 0.001...0.1 s, or 1/30 s
    // for the first tick.
    static double tickStep(std::optional<double> lastTick, double now);

Q_SIGNALS:
    void bandsChanged();

private:
    void applyRunningRule();
    void start();
    void stop();
    void setBands(const Bands &bands);

    Clock &clock() const;

    // None: the process clock, looked up at each use, as tests put their own in place and take it away again.
    Clock *m_clock;
    LiveSpectrumFeed &m_feed;
    Bands m_bands{};
    int m_viewers = 0;
    bool m_recording = false;
    bool m_foreground = true;
    std::unique_ptr<RepeatingTimer> m_link;
    std::unique_ptr<SpectrumAnalyzer> m_analyzer;
    double m_analyzerRate = 0;
    CapsuleSpringFollower m_follower;
    std::optional<double> m_lastTick;
    // Reused every tick.
    std::vector<float> m_samples;
    std::vector<double> m_targets;
};

} // namespace pelko

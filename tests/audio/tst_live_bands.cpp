#include "audio/audio_input.h"
#include "audio/bands/live_bands.h"
#include "audio/bands/band_sample_feed.h"
#include "audio/bands/band_analyzer.h"
#include "core/clock.h"
#include "support/sine_tone.h"
#include "support/test_registry.h"

#include <QSignalSpy>
#include <QTest>
#include <cmath>
#include <numbers>

using namespace pelko;

namespace tst_live_bands_detail {

// What the bars should show, worked out from the analyzer and the follower directly.
struct ReferenceBars {
    std::unique_ptr<SpectrumAnalyzer> analyzer;
    double rate = 0;
    CapsuleSpringFollower follower{6, CapsuleSpringSolver::fromDuration(0.325, 0.83)};
    LiveSpectrum::Bands bands{};
    int changes = 0;

    void tick(const std::vector<float> &samples, double sampleRate, double dt)
    {
        if (sampleRate != rate) {
            analyzer = std::make_unique<SpectrumAnalyzer>(6, sampleRate, TuningProfile::defaultProfile(), 1.6, 0.8);
            rate = sampleRate;
        }
        analyzer->append(samples);
        std::vector<double> targets;
        for (float level : analyzer->process(dt))
            targets.push_back(std::clamp(double(level), 0.0, 1.0));
        const std::vector<double> &positions = follower.step(targets, dt);
        bool moved = false;
        for (size_t i = 0; i < 6; ++i)
            moved = moved || std::abs(positions[i] - bands[i]) > 0.002;
        if (moved) {
            std::copy(positions.begin(), positions.end(), bands.begin());
            ++changes;
        }
    }
};

} // namespace tst_live_bands_detail

class LiveSpectrumTest : public QObject
{
    Q_OBJECT

    static constexpr CaptureInputFormat kMono48k{48000, 1, CaptureInputFormat::SampleFormat::float32};

    std::shared_ptr<ManualClock> m_clock;
    std::unique_ptr<LiveSpectrumFeed> m_feed;
    std::unique_ptr<LiveSpectrum> m_spectrum;

    void push(const std::vector<float> &samples, const CaptureInputFormat &format = kMono48k)
    {
        m_feed->push(reinterpret_cast<const char *>(samples.data()), qint64(samples.size()), format);
    }

    static double seconds(Milliseconds time)
    {
        return std::chrono::duration<double>(time).count();
    }

    static bool atZero(const LiveSpectrum::Bands &bands)
    {
        return bands == LiveSpectrum::Bands{};
    }

private Q_SLOTS:
    void init()
    {
        m_clock = std::make_shared<ManualClock>();
        m_feed = std::make_unique<LiveSpectrumFeed>();
        m_spectrum = std::make_unique<LiveSpectrum>(*m_clock, *m_feed);
    }

    void cleanup()
    {
        m_spectrum.reset();
        m_feed.reset();
        m_clock.reset();
    }

    void runningRule()
    {
        LiveSpectrum &spectrum = *m_spectrum;
        QVERIFY(spectrum.foreground());
        QVERIFY(!spectrum.isRunning());
        QVERIFY(!m_feed->isEnabled());
        QCOMPARE(m_clock->pendingCalls(), 0);

        // A view whose bars should not move counts, but starts nothing until the flag is set.
        spectrum.addViewer(false);
        QCOMPARE(spectrum.viewers(), 1);
        QVERIFY(!spectrum.isRunning());
        spectrum.setRecording(true);
        QVERIFY(spectrum.isRunning());
        QVERIFY(m_feed->isEnabled());
        QCOMPARE(m_clock->pendingCalls(), 1);

        spectrum.addViewer(true);
        QCOMPARE(spectrum.viewers(), 2);
        spectrum.removeViewer();
        QVERIFY(spectrum.isRunning());
        spectrum.removeViewer();
        QVERIFY(!spectrum.isRunning());
        QVERIFY(!m_feed->isEnabled());
        QCOMPARE(m_clock->pendingCalls(), 0);
        spectrum.removeViewer();
        QCOMPARE(spectrum.viewers(), 0);

        // The first viewer with the flag set starts at once, unless the windows are hidden.
        spectrum.setForeground(false);
        spectrum.addViewer(true);
        QVERIFY(!spectrum.isRunning());
        spectrum.setForeground(true);
        QVERIFY(spectrum.isRunning());
        spectrum.setRecording(false);
        QVERIFY(!spectrum.isRunning());

        // A stop while stopped at zero leaves the feed alone.
        m_feed->setEnabled(true);
        spectrum.removeViewer();
        QVERIFY(m_feed->isEnabled());
    }

    // No viewer: the feed discards, and time passing does nothing.
    void idleWithoutViewers()
    {
        push(test::sineTone(1000, 0.5, 48000, 4096));
        m_clock->advance(Milliseconds(1000));
        std::vector<float> samples;
        QCOMPARE(m_feed->drain(samples), 0.0);
        QVERIFY(samples.empty());
        QVERIFY(atZero(m_spectrum->bands()));
    }

    void tickSteps_data()
    {
        QTest::addColumn<std::optional<double>>("last");
        QTest::addColumn<double>("now");
        QTest::addColumn<double>("step");
        QTest::newRow("first") << std::optional<double>() << 100.0 << 1.0 / 30;
        QTest::newRow("stalled") << std::optional<double>(10.0) << 10.5 << 0.1;
        QTest::newRow("too soon") << std::optional<double>(10.0) << 10.0001 << 0.001;
        QTest::newRow("regular") << std::optional<double>(10.0) << 10.033 << 0.033;
        QTest::newRow("back in time") << std::optional<double>(10.0) << 9.0 << 0.001;
        QTest::newRow("from zero") << std::optional<double>(0.0) << 0.05 << 0.05;
    }

    void tickSteps()
    {
        QFETCH(std::optional<double>, last);
        QFETCH(double, now);
        QFETCH(double, step);
        QVERIFY(std::abs(LiveSpectrum::tickStep(last, now) - step) < 1e-9);
    }

    // The loop on the clock: every 33 ms it drains what was pushed, analyses it and moves the bars, publishing
    // only movements above 0.002; a stall of half a second counts as 0.1 s.
    void loopFollowsTheSound()
    {
        LiveSpectrum &spectrum = *m_spectrum;
        QSignalSpy changed(&spectrum, &LiveSpectrum::bandsChanged);
        tst_live_bands_detail::ReferenceBars reference;
        spectrum.addViewer(true);

        // Nothing pushed yet: no rate, no analyzer, the bars stay.
        m_clock->advance(Milliseconds(33));
        QVERIFY(atZero(spectrum.bands()));
        QCOMPARE(changed.count(), 0);

        int pushed = 0;
        auto pushBlock = [&](int frames, double amplitude) {
            std::vector<float> block = test::sineTone(1000, amplitude, 48000, frames, pushed);
            pushed += frames;
            push(block);
            return block;
        };
        // Loud, then quiet, then nothing: the bars rise, fall and come to rest, where nothing more is published.
        for (int tick = 0; tick < 60; ++tick) {
            const double amplitude = tick < 15 ? 0.8 : tick < 30 ? 0.02 : 0.0;
            const std::vector<float> block = amplitude > 0 ? pushBlock(1600, amplitude) : std::vector<float>(1600, 0);
            if (amplitude == 0)
                push(block);
            // The empty tick before already set the time base.
            const double before = seconds(m_clock->monotonicNow());
            m_clock->advance(Milliseconds(33));
            reference.tick(block, 48000, seconds(m_clock->monotonicNow()) - before);
            QCOMPARE(spectrum.bands(), reference.bands);
        }
        QCOMPARE(changed.count(), reference.changes);
        QVERIFY(reference.changes > 10);
        QVERIFY(reference.changes < 58); // the resting bars stopped publishing

        // A stalled main thread: the next tick steps 0.1 s.
        const std::vector<float> block = pushBlock(1600, 0.8);
        m_clock->advance(Milliseconds(10)); // move off the timer's beat
        spectrum.tick(seconds(m_clock->monotonicNow()) + 0.5);
        reference.tick(block, 48000, 0.1);
        QCOMPARE(spectrum.bands(), reference.bands);
    }

    // Hiding the windows stops the loop and zeroes the bars; showing them starts over with a new analyzer and a
    // first step of 1/30 s.
    void hidingStopsAndShowingStartsAfresh()
    {
        LiveSpectrum &spectrum = *m_spectrum;
        spectrum.addViewer(true);
        for (int tick = 0; tick < 5; ++tick) {
            push(test::sineTone(1000, 0.8, 48000, 1600, tick * 1600));
            m_clock->advance(Milliseconds(33));
        }
        QVERIFY(spectrum.bands()[3] > 0.5);

        QSignalSpy changed(&spectrum, &LiveSpectrum::bandsChanged);
        spectrum.setForeground(false);
        QVERIFY(!spectrum.isRunning());
        QVERIFY(atZero(spectrum.bands()));
        QCOMPARE(changed.count(), 1);
        QVERIFY(!m_feed->isEnabled());
        push(test::sineTone(1000, 0.8, 48000, 1600));
        m_clock->advance(Milliseconds(1000));
        QVERIFY(atZero(spectrum.bands()));

        spectrum.setForeground(true);
        QVERIFY(spectrum.isRunning());
        const std::vector<float> block = test::sineTone(440, 0.3, 48000, 1600);
        push(block);
        m_clock->advance(Milliseconds(33));
        tst_live_bands_detail::ReferenceBars fresh;
        fresh.tick(block, 48000, 1.0 / 30);
        QCOMPARE(spectrum.bands(), fresh.bands);
        QVERIFY(!atZero(spectrum.bands()));
    }

    // Another input at another rate: the old rate's samples go, and the next tick analyses at the new one.
    void newSampleRateNewAnalyzer()
    {
        LiveSpectrum &spectrum = *m_spectrum;
        tst_live_bands_detail::ReferenceBars reference;
        spectrum.addViewer(true);
        const std::vector<float> first = test::sineTone(1000, 0.8, 48000, 1600);
        push(first);
        reference.tick(first, 48000, 1.0 / 30);
        m_clock->advance(Milliseconds(33));

        push(test::sineTone(1000, 0.8, 48000, 800, 1600));
        const CaptureInputFormat stereo16k{16000, 2, CaptureInputFormat::SampleFormat::float32};
        std::vector<float> interleaved(1200);
        const std::vector<float> second = test::sineTone(300, 0.5, 16000, 600);
        for (size_t i = 0; i < second.size(); ++i) {
            interleaved[2 * i] = second[i];
            interleaved[2 * i + 1] = -1;
        }
        m_feed->push(reinterpret_cast<const char *>(interleaved.data()), 600, stereo16k);
        reference.tick(second, 16000, seconds(Milliseconds(66)) - seconds(Milliseconds(33)));
        m_clock->advance(Milliseconds(33));
        QCOMPARE(spectrum.bands(), reference.bands);
        QVERIFY(spectrum.bands()[2] > 0.05); // 300 Hz lies in band 2
    }
};

PELKO_TEST(LiveSpectrumTest)
#include "tst_live_bands.moc"

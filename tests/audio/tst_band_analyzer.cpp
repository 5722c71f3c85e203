/*
 * Tests the band analysis from raw samples upwards: the ring of recent samples, the windowed FFT,
 * the summing of bins into bands, and the chain that shapes and emphasises band levels. The lower
 * stages are compared with a plain DFT or hand-worked sums. The analyzer tests feed the same
 * samples to a separate RealFFT and to baseLevels(), then work out from those what the chain
 * should put out. One append() can be followed by several process() calls: they see the same audio
 * while the chain's own state moves on, which is how settling is tested.
 */
#include "audio/bands/circular_buffer.h"
#include "audio/bands/real_fft.h"
#include "audio/bands/band_analyzer.h"
#include "audio/bands/band_chain.h"
#include "audio/bands/tuning_profile.h"
#include "support/sine_tone.h"
#include "support/test_registry.h"

#include <QRegularExpression>
#include <QTest>
#include <cmath>
#include <complex>
#include <limits>
#include <numbers>
#include <numeric>

using namespace pelko;

namespace tst_band_analyzer_detail {

// Consecutive whole numbers, which a float holds exactly at these sizes, so each value tells its
// place in the stream and a lost, repeated or misplaced sample shows up in an exact comparison.
std::vector<float> ramp(int count, float first = 1)
{
    std::vector<float> samples(static_cast<size_t>(count));
    std::iota(samples.begin(), samples.end(), first);
    return samples;
}

// The plain DFT of the windowed samples, in double.
std::vector<std::complex<double>> dft(const std::vector<float> &samples, const std::vector<float> &window)
{
    const size_t n = samples.size();
    // Real input has a symmetric spectrum, so n / 2 + 1 bins hold all of it: for n = 64 these are
    // bins 0 to 32, with DC first and Nyquist last.
    std::vector<std::complex<double>> x(n / 2 + 1);
    for (size_t k = 0; k <= n / 2; ++k) {
        // The product of sample and window is rounded to float before it is widened; the rotation
        // and the sum are in double.
        for (size_t j = 0; j < n; ++j)
            x[k] += double(samples[j] * window[j]) * std::polar(1.0, -2 * std::numbers::pi * double(j * k) / double(n));
    }
    return x;
}

// Gain and exponent applied, limited to 0...1: what the chain puts out without emphasis.
float shaped(double level, int band)
{
    const TuningProfile &p = TuningProfile::defaultProfile();
    // The inner limit keeps a negative level away from pow(), which gives NaN for a negative base
    // and a fractional exponent. The outer one caps loud input: level 2 with gain 0.706 and
    // exponent 1.15 gives about 1.49, which becomes 1.
    return float(std::clamp(std::pow(std::max(level * p.gains[size_t(band)], 0.0), p.exponents[size_t(band)]), 0.0, 1.0));
}

} // namespace tst_band_analyzer_detail

// Qt Test runs each private slot as a test, once per row where a slot of the same name ending in
// _data supplies rows. Every test builds its own buffers, analyzers and chains, so none depends on
// the order they run in.
class SpectrumAnalyzerTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void circularBuffer()
    {
        using tst_band_analyzer_detail::ramp;
        CircularBuffer buffer(2048);
        QCOMPARE(buffer.snapshot(), std::vector<float>(2048, 0.0f));

        buffer.write(ramp(1000));
        // A partly filled buffer still gives a full-length snapshot: 2,048 − 1,000 = 1,048 zeros
        // stand in for the missing older samples, and the newest sample is last.
        std::vector<float> expected(1048, 0.0f);
        const std::vector<float> first = ramp(1000);
        expected.insert(expected.end(), first.begin(), first.end());
        QCOMPARE(buffer.snapshot(), expected);

        // Past the capacity, in pieces and in one block: the latest 2,048 in order.
        buffer.write({});
        // Continues the first ramp, so the stream is 1 to 3,000 and the snapshot must begin at
        // 3,000 − 2,048 + 1 = 953. The count stops at the capacity instead of reaching 3,000.
        buffer.write(ramp(2000, 1001));
        QCOMPARE(buffer.count(), 2048);
        QCOMPARE(buffer.snapshot(), ramp(2048, 3000 - 2048 + 1));
        CircularBuffer whole(2048);
        // Seven samples, −6 to 0, go in first so that the block larger than the capacity does not
        // meet an untouched buffer. None of them may survive it.
        whole.write(ramp(7, -6));
        whole.write(ramp(3000));
        QCOMPARE(whole.snapshot(), ramp(2048, 3000 - 2048 + 1));

        buffer.reset();
        QCOMPARE(buffer.count(), 0);
        QCOMPARE(buffer.snapshot(), std::vector<float>(2048, 0.0f));

        // A capacity of 0 is raised to 1, so the buffer stays usable and holds just the latest
        // sample.
        CircularBuffer tiny(0);
        QCOMPARE(tiny.capacity(), 1);
        tiny.write(ramp(5));
        QCOMPARE(tiny.snapshot(), std::vector<float>{5.0f});
    }

    void fftSizes_data()
    {
        QTest::addColumn<int>("size");
        QTest::addColumn<bool>("made");
        // Sizes must be powers of two and at least 2: 1 is a power of two but is refused, as it
        // has no half to work with. A refusal is a null pointer, which callers have to expect.
        for (int size : {-2, 0, 1, 3, 1000, 2049})
            QTest::addRow("%d", size) << size << false;
        for (int size : {2, 64, 2048})
            QTest::addRow("%d", size) << size << true;
    }

    void fftSizes()
    {
        QFETCH(int, size);
        QFETCH(bool, made);
        QCOMPARE(RealFFT::create(size) != nullptr, made);
    }

    // 4·|X[k]|/n per bin, DC and Nyquist together in the first value, under a periodic Hann window.
    void magnitudesMatchTheDft()
    {
        const int n = 64;
        const auto fft = RealFFT::create(n);
        QCOMPARE(fft->halfSize(), 32);
        const std::vector<float> &window = fft->window();
        // These four points pin the periodic form, 0.5 − 0.5·cos(2πj/64), which peaks at exactly j
        // = 32. The symmetric form divides by 63 and would miss 1 there.
        QCOMPARE(window[0], 0.0f);
        QCOMPARE(window[16], 0.5f);
        QCOMPARE(window[32], 1.0f);
        QCOMPARE(window[48], 0.5f);

        // Five samples more than the transform takes, to show that the surplus is ignored. The
        // constant 0.3 and the term that changes sign on every sample put energy into DC and
        // Nyquist, so both halves of the combined first value are exercised.
        std::vector<float> samples(size_t(n) + 5);
        for (size_t j = 0; j < samples.size(); ++j)
            samples[j] = float(0.3 + std::sin(0.7 * double(j)) * 0.5 + ((j % 2) ? 0.25 : -0.25) + std::cos(j * j * 0.1));
        const std::vector<float> m = fft->magnitudes(samples); // only the first n count
        samples.resize(size_t(n));
        const auto x = tst_band_analyzer_detail::dft(samples, window);
        QCOMPARE(m.size(), size_t(32));
        // DC and Nyquist are joined as the root of the sum of their squares, which is why 33 DFT
        // bins become 32 magnitudes.
        const double first = 4 * std::sqrt(std::norm(x[0]) + std::norm(x[32])) / n;
        QVERIFY(std::abs(m[0] - first) < 1e-5);
        for (size_t k = 1; k < 32; ++k)
            QVERIFY2(std::abs(m[k] - 4 * std::abs(x[k]) / n) < 1e-5, qPrintable(QString::number(k)));

        // One sample short of the size gives an empty result; the input is not padded with zeros.
        QVERIFY(fft->magnitudes(std::vector<float>(63, 1.0f)).empty());
        QVERIFY(fft->magnitudes({}).empty());
    }

    void bandSums_data()
    {
        QTest::addColumn<std::vector<double>>("edges");
        QTest::addColumn<bool>("subBands");
        QTest::addColumn<std::vector<double>>("sums");
        // Bins at 0, 10, ..., 90 Hz, each of magnitude 1. Base bands: 0 and 10 Hz lie below 20 and count 1/20
        // each in band 0; 20, 30 and 40 Hz (the shared edge belongs to the lower band) count fully; 50 Hz enters
        // band 1 at 1/20, the width of the band it left; 60 and 70 count fully; 80 and 90 lie above and count
        // 1/30 each.
        QTest::newRow("base") << std::vector<double>{20, 40, 70} << false
                              << std::vector<double>{2 / 20.0 + 3, 1 / 20.0 + 2 + 2 / 30.0};
        // Sub-bands skip what lies outside and take a shared edge into the upper band.
        QTest::newRow("sub-bands") << std::vector<double>{20, 40, 70} << true << std::vector<double>{2, 3};
        // Bands lie between neighbouring edges, so a single edge makes no band.
        QTest::newRow("one edge") << std::vector<double>{20} << false << std::vector<double>{};
    }

    void bandSums()
    {
        QFETCH(std::vector<double>, edges);
        QFETCH(bool, subBands);
        QFETCH(std::vector<double>, sums);
        const std::vector<float> ones(10, 1.0f);
        // The rows hold plain weighted bin counts, and the common factor √(32/3), about 3.266, is
        // applied in the comparison. Base band 0 counts 3.1, so the function must return about
        // 10.12.
        const std::vector<double> actual = RealFFT::bandSums(ones, edges, subBands, 10);
        QCOMPARE(actual.size(), sums.size());
        for (size_t i = 0; i < sums.size(); ++i)
            QVERIFY2(std::abs(actual[i] - sums[i] * std::sqrt(32.0 / 3)) < 1e-9, qPrintable(QString::number(actual[i])));
        QVERIFY(RealFFT::bandSums({}, edges, subBands, 10).empty());
    }

    void newAnalyzer()
    {
        const TuningProfile &p = TuningProfile::defaultProfile();
        SpectrumAnalyzer analyzer(6, 48000, p, 1.6, 0.8);
        // Before any audio arrives, process() still returns one zero per band, and appending
        // nothing changes neither that nor the layout.
        QCOMPARE(analyzer.process(1.0 / 30), std::vector<float>(6, 0.0f));
        analyzer.append({});
        QCOMPARE(analyzer.process(1.0 / 30), std::vector<float>(6, 0.0f));
        QCOMPARE(analyzer.layout(), analyzer.baseLayout());
        QCOMPARE(analyzer.layout().edges, p.baseEdges);
        QCOMPARE(analyzer.chain().gain(), p.gains);
        QCOMPARE(analyzer.chain().exponent(), p.exponents);
        QCOMPARE(analyzer.chain().punch(), p.punch);

        // Bad settings are raised to what works.
        SpectrumAnalyzer odd(0, 0, p, std::numeric_limits<double>::quiet_NaN(), -1);
        QCOMPARE(odd.bandCount(), 1);
        QCOMPARE(odd.sampleRate(), 1.0);
        QCOMPARE(odd.reactivity(), 0.0);
        QCOMPARE(odd.noiseGateScale(), 0.0);
        odd.append(test::sineTone(0.1, 1, 1, 4096));
        for (float level : odd.process(1.0 / 30))
            QVERIFY(level >= 0 && level <= 1);
        // The setters apply the same lower limit as the constructor, and NaN becomes 0 as well; a
        // valid value such as 2.5 is kept as it is.
        odd.setReactivity(-1);
        QCOMPARE(odd.reactivity(), 0.0);
        odd.setReactivity(2.5);
        QCOMPARE(odd.reactivity(), 2.5);
        odd.setNoiseGateScale(std::numeric_limits<double>::quiet_NaN());
        QCOMPARE(odd.noiseGateScale(), 0.0);
    }

    // A full-scale 1 kHz tone lands in band 3 (527...1500 Hz) alone.
    void fullScaleTone()
    {
        SpectrumAnalyzer analyzer(6, 48000, TuningProfile::defaultProfile(), 1.6, 0.8);
        // Bins are 48,000 / 2,048 = 23.4 Hz apart, so 1 kHz falls at bin 42.67, between two bins.
        // The other bands therefore get a little leakage, and the test allows for it with a small
        // bound instead of zero.
        analyzer.append(test::sineTone(1000, 1, 48000, 2048));
        const std::vector<float> levels = analyzer.process(1.0 / 30);
        QCOMPARE(levels[3], 1.0f);
        for (int band : {0, 1, 2, 4, 5})
            QVERIFY2(levels[size_t(band)] < 0.005, qPrintable(QString::number(levels[size_t(band)])));
    }

    // A quiet tone held still: emphasised while the reference catches up, then the shaped level alone.
    void quietToneSettles()
    {
        SpectrumAnalyzer analyzer(6, 48000, TuningProfile::defaultProfile(), 1.6, 0.8);
        const std::vector<float> samples = test::sineTone(1000, 0.01, 48000, 2048);
        analyzer.append(samples);
        const auto fft = RealFFT::create(2048);
        // Base levels depend on the samples alone, not on earlier calls, so this one result serves
        // as the chain's input for every process() call below.
        const std::vector<double> base = analyzer.baseLevels(fft->magnitudes(samples));
        QVERIFY2(std::abs(base[3] - 0.051) < 0.0005, qPrintable(QString::number(base[3])));

        // The first call counts the whole level as a rise, since the reference starts at 0. By the
        // third call the emphasis is gone within the tolerance, and the sixth must equal the
        // shaped level.
        const double expected[] = {0.65, 0.15, 0.039, 0.039, 0.039};
        for (double level : expected) {
            const std::vector<float> levels = analyzer.process(1.0 / 30);
            QVERIFY2(std::abs(levels[3] - level) < 0.005, qPrintable(QString::number(levels[3])));
            for (int band : {0, 1, 2, 4, 5})
                QVERIFY(levels[size_t(band)] < 0.001);
        }
        QCOMPARE(analyzer.process(1.0 / 30)[3], tst_band_analyzer_detail::shaped(base[3], 3));

        // Resetting drops the samples and leaves nothing of the earlier levels to fade out: the
        // very next call gives zeros.
        analyzer.reset();
        QCOMPARE(analyzer.circularBuffer().count(), 0);
        QCOMPARE(analyzer.process(1.0 / 30), std::vector<float>(6, 0.0f));
    }

    // Without reactivity the chain puts out the shaped levels, first call or not.
    void noReactivityGivesShapedLevels()
    {
        SpectrumAnalyzer analyzer(6, 48000, TuningProfile::defaultProfile(), 0, 0.8);
        std::vector<float> samples = test::sineTone(1000, 0.2, 48000, 2048);
        const std::vector<float> bass = test::sineTone(60, 0.4, 48000, 2048);
        for (size_t i = 0; i < samples.size(); ++i)
            samples[i] += bass[i];
        analyzer.append(samples);
        const auto fft = RealFFT::create(2048);
        const std::vector<double> base = analyzer.baseLevels(fft->magnitudes(samples));
        // With reactivity 0 the first call, where the rise is largest, must already equal the
        // second; any emphasis left in would show there.
        for (int call = 0; call < 2; ++call) {
            const std::vector<float> levels = analyzer.process(1.0 / 30);
            for (int band = 0; band < 6; ++band)
                QCOMPARE(levels[size_t(band)], tst_band_analyzer_detail::shaped(base[size_t(band)], band));
        }
    }

    void chainSettings_data()
    {
        QTest::addColumn<double>("level");
        QTest::addColumn<double>("gate");
        QTest::addColumn<double>("expected");
        // One band of gain 0.706 and exponent 1.15 on its first call: the reference is 0, so the rise is the whole
        // shaped level s; the slow average is s·α with α = 1 − e^(−(1/30)/0.8).
        const double alpha = 1 - std::exp(-(1.0 / 30) / 0.8);
        auto emphasised = [alpha](double level, double weight) {
            const double s = std::pow(level * 0.706, 1.15);
            const double fade = 1 - s * alpha / 0.35;
            return std::min(s + s * (fade * 3.45 + 1.05) * 1.6 * weight, 1.0);
        };
        const double small = 0.005 / 0.706; // shaped level below the dead band's start at gate 0.8 (0.008)
        QTest::newRow("inside the dead band") << small << 0.8 << std::pow(0.005, 1.15);
        // Same level as the row above, but gate 0 removes the dead band and the full emphasis
        // applies: s = 0.005^1.15 ≈ 0.00226 comes out about 8.2 times larger, near 0.0185.
        QTest::newRow("no gate") << small << 0.0 << emphasised(small, 1);
        // Inverts gain and exponent to find the input whose shaped level is 0.028. The weight is
        // (0.028 − 0.008) / 0.040 = 0.5, and the expected output is about 0.129.
        const double mid = std::pow(0.028, 1 / 1.15) / 0.706; // shaped 0.028: halfway through 0.008...0.048
        QTest::newRow("halfway through the dead band") << mid << 0.8 << emphasised(mid, 0.5);
        QTest::newRow("negative input") << -0.5 << 0.8 << 0.0;
        QTest::newRow("not a number") << std::numeric_limits<double>::quiet_NaN() << 0.8 << 0.0;
        QTest::newRow("loud") << 2.0 << 0.8 << 1.0;
    }

    void chainSettings()
    {
        QFETCH(double, level);
        QFETCH(double, gate);
        QFETCH(double, expected);
        const TuningProfile &p = TuningProfile::defaultProfile();
        SpectrumChain chain(6, BandLayout::base(p.baseEdges, 48000.0 / 2048), p);
        // Just one level for six bands, so the call also covers input shorter than the band count.
        const double levels[] = {level};
        const std::vector<float> out = chain.process(levels, p, 1.0 / 30, 1.6, gate);
        QVERIFY2(std::abs(out[0] - expected) < 1e-6, qPrintable(QString::number(out[0], 'g', 9)));
        QCOMPARE(out.size(), size_t(6)); // missing levels count as 0
        QCOMPARE(out[5], 0.0f);
    }

    // The slow average takes at most 0.2 s per call: 5 s and 0.2 s leave the same state, 0.1 s does not.
    void longStepsAreCapped()
    {
        const TuningProfile &p = TuningProfile::defaultProfile();
        const BandLayout layout = BandLayout::base(p.baseEdges, 48000.0 / 2048);
        SpectrumChain five(6, layout, p), capped(6, layout, p), shorter(6, layout, p);
        const double loud[] = {0.5, 0.5, 0.5, 0.5, 0.5, 0.5};
        const double quiet[] = {0.2, 0.2, 0.2, 0.2, 0.2, 0.2};
        // Two loud steps and a quiet one leave the slow average at a point that depends on the
        // step length. The array decays to a pointer here, so the span has to be given its length
        // of 6.
        for (const double *levels : {loud, loud, quiet}) {
            five.process(std::span(levels, 6), p, 5, 1.6, 0.8);
            capped.process(std::span(levels, 6), p, 0.2, 1.6, 0.8);
            shorter.process(std::span(levels, 6), p, 0.1, 1.6, 0.8);
        }
        // Going up from 0.2 to 0.6 matters: emphasis applies to a rise, so this step makes
        // differences in the stored state visible in the output.
        const double rise[] = {0.6, 0.6, 0.6, 0.6, 0.6, 0.6};
        const std::vector<float> a = five.process(rise, p, 5, 1.6, 0.8);
        QCOMPARE(a, capped.process(rise, p, 0.2, 1.6, 0.8));
        QVERIFY(a != shorter.process(rise, p, 0.1, 1.6, 0.8));
        QCOMPARE(five.process(rise, p, std::numeric_limits<double>::quiet_NaN(), 1.6, 0.8).size(), size_t(6));
    }

    // A profile outside its limits is refused and the current one stays; a good one takes effect at once.
    void profileLimits()
    {
        const TuningProfile &p = TuningProfile::defaultProfile();
        TuningProfile shortGains = p;
        shortGains.gains.pop_back();
        TuningProfile fewEdges = p;
        fewEdges.baseEdges.pop_back();

        SpectrumAnalyzer analyzer(6, 48000, p, 1.6, 0.8);
        // Has to come before the call that warns. It also makes the test fail if no such warning
        // is logged.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("refused"));
        QVERIFY(!analyzer.setTuningProfile(shortGains));
        QCOMPARE(analyzer.tuningProfile(), p);
        QCOMPARE(analyzer.chain().gain(), p.gains);

        TuningProfile louder = p;
        louder.gains = {1, 1, 1, 1, 1, 1};
        louder.multiBandLowEdge = 60;
        QVERIFY(analyzer.setTuningProfile(louder));
        QCOMPARE(analyzer.tuningProfile(), louder);
        QCOMPARE(analyzer.chain().gain(), louder.gains);
        QCOMPARE(analyzer.layout(), BandLayout::base(p.baseEdges, 48000.0 / 2048)); // layouts stay

        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("refused"));
        // The constructor cannot return false, so a refused profile is replaced by the default
        // one, while the requested 12 bands are still honoured.
        SpectrumAnalyzer fromBad(12, 48000, fewEdges, 1.6, 0.8);
        QCOMPARE(fromBad.tuningProfile(), p);
        QCOMPARE(fromBad.layout().bandCount(), 12);
    }
};

// A Q_OBJECT class defined in a .cpp file needs its generated moc code included after the class
// definition, hence the include at the very end.
PELKO_TEST(SpectrumAnalyzerTest)
#include "tst_band_analyzer.moc"

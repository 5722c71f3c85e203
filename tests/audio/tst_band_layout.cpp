/*
 * Checks how the profile's six base bands are split into a requested number of sub-bands, and how
 * levels are worked out for the result. The layout tests build a BandLayout from the profile's
 * edges and the bin width of a 2048-sample transform and compare it with fixed numbers. The level
 * tests go through SpectrumAnalyzer: magnitudes give base levels, and both together give the
 * sub-band levels. Qt Test runs a _data slot first, then the slot of the same name once per row.
 */
#include "audio/bands/band_layout.h"
#include "audio/bands/real_fft.h"
#include "audio/bands/band_analyzer.h"
#include "audio/bands/tuning_profile.h"
#include "support/sine_tone.h"
#include "support/test_registry.h"

#include <QTest>
#include <cmath>
#include <numbers>

using namespace pelko;


namespace tst_band_layout_detail {

// Sub-bands per base band.
std::vector<int> counts(const BandLayout &layout)
{
    // Six slots for six base bands, so every parent index has to lie in 0...5. Parents {0, 1, 1,
    // 2, 3, 4, 5} give {1, 2, 1, 1, 1, 1}.
    std::vector<int> result(6, 0);
    for (int parent : layout.parent)
        ++result[size_t(parent)];
    return result;
}

} // namespace tst_band_layout_detail

class BandLayoutTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Up to six bands the base edges come back unchanged, so asking for 3 still gives 6. Above six
    // the first edge rises from 20 to 40 Hz and the new inner edges fall on whole bins: at 48 kHz
    // a bin is 48000 / 2048 = 23.4375 Hz, and 140.625 Hz is bin 6. Base edges such as 81 Hz stay
    // where they are.
    void make_data()
    {
        QTest::addColumn<int>("bands");
        QTest::addColumn<double>("sampleRate");
        QTest::addColumn<std::vector<int>>("counts");
        QTest::addColumn<std::vector<double>>("firstEdges");
        QTest::addColumn<std::vector<double>>("lastEdges");

        const std::vector<double> base{20, 81, 170, 527, 1500, 4500, 10000};
        QTest::newRow("6 bands") << 6 << 48000.0 << std::vector<int>{1, 1, 1, 1, 1, 1} << base << base;
        QTest::newRow("3 bands") << 3 << 48000.0 << std::vector<int>{1, 1, 1, 1, 1, 1} << base << base;
        QTest::newRow("7 bands at 48 kHz")
            << 7 << 48000.0 << std::vector<int>{1, 2, 1, 1, 1, 1}
            << std::vector<double>{40, 81, 140.625, 170, 527, 1500, 4500, 10000} << std::vector<double>{};
        QTest::newRow("12 bands at 48 kHz")
            << 12 << 48000.0 << std::vector<int>{2, 2, 2, 2, 2, 2}
            << std::vector<double>{40, 70.3125, 81, 140.625, 170, 304.6875, 527, 890.625, 1500, 2601.5625, 4500,
                                   6726.5625, 10000}
            << std::vector<double>{};
        QTest::newRow("24 bands at 48 kHz")
            << 24 << 48000.0 << std::vector<int>{2, 3, 5, 5, 5, 4}
            << std::vector<double>{40, 70.3125, 81, 117.1875, 140.625, 170, 234.375}
            << std::vector<double>{5507.8125, 6726.5625, 8203.125, 10000};
        // A lower rate makes finer bins, 16000 / 2048 = 7.8125 Hz, so 40...81 Hz has room for four
        // sub-bands here. The inner edges are bins 7, 8 and 9.
        QTest::newRow("32 bands at 16 kHz")
            << 32 << 16000.0 << std::vector<int>{4, 4, 7, 6, 6, 5}
            << std::vector<double>{40, 54.6875, 62.5, 70.3125, 81} << std::vector<double>{};
    }

    void make()
    {
        QFETCH(int, bands);
        QFETCH(double, sampleRate);
        QFETCH(std::vector<int>, counts);
        QFETCH(std::vector<double>, firstEdges);
        QFETCH(std::vector<double>, lastEdges);
        const TuningProfile &profile = TuningProfile::defaultProfile();
        const double w = sampleRate / 2048;
        const BandLayout layout = BandLayout::make(bands, profile.baseEdges, w, profile.multiBandLowEdge);

        QCOMPARE(layout.binWidth, w);
        QCOMPARE(tst_band_layout_detail::counts(layout), counts);
        QCOMPARE(int(layout.parent.size()), layout.bandCount());
        QVERIFY(std::is_sorted(layout.parent.begin(), layout.parent.end()));
        QVERIFY(firstEdges.size() <= layout.edges.size());
        for (size_t i = 0; i < firstEdges.size(); ++i)
            QVERIFY2(std::abs(layout.edges[i] - firstEdges[i]) < 1e-6, qPrintable(QString::number(layout.edges[i])));
        for (size_t i = 0; i < lastEdges.size(); ++i) {
            // Lines the expected tail up with the end of the edges: with 25 edges and 4 expected
            // values, i = 0 reads edge 21.
            const double edge = layout.edges[layout.edges.size() - lastEdges.size() + i];
            QVERIFY2(std::abs(edge - lastEdges[i]) < 1e-6, qPrintable(QString::number(edge)));
        }
    }

    // More bands than the bins allow: every base band gets at most one sub-band per bin, the edges still rise
    // strictly and every sub-band keeps at least one bin.
    void tooManyBandsGiveFewer()
    {
        const TuningProfile &profile = TuningProfile::defaultProfile();
        const double w = 48000.0 / 2048;
        const BandLayout layout = BandLayout::make(1000, profile.baseEdges, w, profile.multiBandLowEdge);
        QVERIFY(layout.bandCount() < 1000);
        QCOMPARE(tst_band_layout_detail::counts(layout)[0], 2); // 40...81 Hz spans two bins
        for (size_t i = 0; i + 1 < layout.edges.size(); ++i)
            QVERIFY(layout.edges[i] < layout.edges[i + 1]);
        for (double factor : layout.widthFactors())
            QVERIFY(factor >= 1);

        // The analyzer gets the same request for 1000 bands and must cut it down in the same way:
        // one value per band of the layout, not per band asked for.
        SpectrumAnalyzer analyzer(1000, 48000, profile, 1.6, 0.8);
        analyzer.append(test::sineTone(1000, 0.5, 48000, 2048));
        QCOMPARE(int(analyzer.process(1.0 / 30).size()), layout.bandCount());
    }

    // A factor is the parent's bin count over the sub-band's own. Bins count from the lower edge
    // up to, but not including, the upper one: 170...527 Hz holds bins 8...22, 15 in all, and the
    // cut at bin 13 leaves 5 and 10, hence 3 and 1.5. 1500 Hz is exactly bin 64 and belongs to the
    // band above it.
    void widthFactors_data()
    {
        QTest::addColumn<BandLayout>("layout");
        QTest::addColumn<std::vector<double>>("factors");
        const TuningProfile &p = TuningProfile::defaultProfile();
        // Parent 0 spans bins 2...3 from the lowered first edge (2 bins); 40...70.3125 Hz spans one.
        QTest::newRow("12 bands at 48 kHz")
            << BandLayout::make(12, p.baseEdges, 48000.0 / 2048, 40)
            << std::vector<double>{2, 2, 2, 2, 3, 1.5, 41 / 15.0, 41 / 26.0, 128 / 47.0, 128 / 81.0, 235 / 95.0,
                                   235 / 140.0};
        // With a bin width of 0 there are no bins to count, so the widths in Hz are used: 81 - 20
        // = 61 over 30 and over 31. A sub-band that is its whole parent gets 1.
        QTest::newRow("no bin width")
            << BandLayout{{20, 50, 81, 170}, {0, 0, 1}, 0} << std::vector<double>{61 / 30.0, 61 / 31.0, 1.0};
    }

    void widthFactors()
    {
        QFETCH(BandLayout, layout);
        QFETCH(std::vector<double>, factors);
        const std::vector<double> actual = layout.widthFactors();
        QCOMPARE(actual.size(), factors.size());
        for (size_t i = 0; i < factors.size(); ++i)
            QVERIFY2(std::abs(actual[i] - factors[i]) < 1e-9,
                     qPrintable(QStringLiteral("%1: %2").arg(i).arg(actual[i])));
    }

    // Seven bands at 48 kHz: bands 2...5 are whole base bands and take the calibrated base level itself; the split
    // ones take their own sums, scaled to the parent's bins, calibrated and trimmed.
    void subBandLevels()
    {
        const TuningProfile &p = TuningProfile::defaultProfile();
        SpectrumAnalyzer analyzer(7, 48000, p, 1.6, 0.8);
        std::vector<float> samples = test::sineTone(1000, 0.3, 48000, 2048);
        const std::vector<float> low = test::sineTone(120, 0.3, 48000, 2048);
        for (size_t i = 0; i < samples.size(); ++i)
            samples[i] += low[i];
        const auto fft = RealFFT::create(2048);
        const std::vector<float> m = fft->magnitudes(samples);
        const std::vector<double> base = analyzer.baseLevels(m);
        const std::vector<double> levels = analyzer.subBandLevels(m, base);
        const BandLayout &layout = analyzer.layout();
        QCOMPARE(levels.size(), size_t(7));
        for (int i = 3; i < 7; ++i)
            QCOMPARE(levels[size_t(i)], base[size_t(layout.parent[size_t(i)])]);

        const std::vector<double> sums = RealFFT::bandSums(m, layout.edges, true, layout.binWidth);
        const std::vector<double> factors = layout.widthFactors();
        // Index 0 is the only child of base band 0, yet it starts at 40 Hz instead of 20, so it
        // takes its own sum as well. Indices 1 and 2 are the halves of base band 1.
        for (int i = 0; i < 3; ++i) {
            const int parent = layout.parent[size_t(i)];
            const double expected = sums[size_t(i)] * factors[size_t(i)] / p.windowCalibration[size_t(parent)] * 0.85;
            QVERIFY(std::abs(levels[size_t(i)] - expected) < 1e-12);
        }
        // Both halves hold two bins of the same parent, 4...5 and 6...7, so width factor and
        // calibration are equal and the sums alone decide. 120 Hz falls at bin 5.12.
        QVERIFY(levels[1] > levels[2]); // the 120 Hz tone lies in the lower half of base band 1
    }
};

PELKO_TEST(BandLayoutTest)
#include "tst_band_layout.moc"

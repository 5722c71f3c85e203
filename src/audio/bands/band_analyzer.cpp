/*
 * Turns a stream of audio samples into smoothed levels for a bar display. append() writes samples
 * into a circular buffer; process() takes a snapshot of it, transforms that into magnitudes, sums
 * these into calibrated bands and passes the levels to the band chain. Up to six bands use the
 * base layout directly, while larger counts go through a finer layout derived from the same base
 * edges. Reactivity and noise gate scale are handed to the chain on each process() call, so a
 * change applies from the next one.
 */
#include "audio/bands/band_analyzer.h"

#include "audio/bands/real_fft.h"
#include "audio/bands/band_chain.h"

#include <QLoggingCategory>
#include <QtGlobal>
#include <algorithm>
#include <cmath>

Q_LOGGING_CATEGORY(lcSpectrumAnalyzer, "pelko.audio")

namespace pelko {

namespace band_analyzer_detail {

constexpr int kBaseBands = 6;

double nonNegative(double value)
{
    // NaN fails the comparison too, so it becomes 0 just like a negative value.
    return value > 0 ? value : 0.0;
}

// May return the argument itself, so the caller has to copy the result before a temporary profile
// goes away.
const TuningProfile &usable(const TuningProfile &profile)
{
    if (const auto problem = profile.limitsProblem()) {
        qCWarning(lcSpectrumAnalyzer) << "spectrum tuning profile refused, using the default:" << *problem;
        return TuningProfile::defaultProfile();
    }
    return profile;
}

} // namespace band_analyzer_detail

SpectrumAnalyzer::SpectrumAnalyzer(int bandCount, double sampleRate, const TuningProfile &profile, double reactivity,
                                   double noiseGateScale)
    : m_bandCount(std::max(bandCount, 1))
    , m_sampleRate(sampleRate >= 1 ? sampleRate : 1.0)
    , m_reactivity(band_analyzer_detail::nonNegative(reactivity))
    , m_noiseGateScale(band_analyzer_detail::nonNegative(noiseGateScale))
    , m_tuningProfile(band_analyzer_detail::usable(profile))
    , m_circularBuffer(kWindowSize)
    , m_fft(RealFFT::create(kWindowSize))
{
    // Without the FFT module the bars stay at rest; the recording itself does not need them.
    if (!m_fft)
        qCWarning(lcSpectrumAnalyzer) << "no FFT of size" << kWindowSize << "- the spectrum stays flat";
    const double w = binWidth();
    m_baseLayout = BandLayout::base(m_tuningProfile.baseEdges, w);
    // Seven or more bands need the finer layout; with six or fewer, process() takes the base
    // levels as they are.
    m_layout = m_bandCount <= band_analyzer_detail::kBaseBands
        ? m_baseLayout
        : BandLayout::make(m_bandCount, m_tuningProfile.baseEdges, w, m_tuningProfile.multiBandLowEdge);
    m_chain = std::make_unique<SpectrumChain>(m_bandCount, m_layout, m_tuningProfile);
}

SpectrumAnalyzer::~SpectrumAnalyzer() = default;

void SpectrumAnalyzer::setReactivity(double reactivity)
{
    m_reactivity = band_analyzer_detail::nonNegative(reactivity);
}

void SpectrumAnalyzer::setNoiseGateScale(double scale)
{
    m_noiseGateScale = band_analyzer_detail::nonNegative(scale);
}

bool SpectrumAnalyzer::setTuningProfile(const TuningProfile &profile)
{
    // Checked before anything is assigned, so a refused profile leaves both the stored one and the
    // chain as they were.
    if (const auto problem = profile.limitsProblem()) {
        qCWarning(lcSpectrumAnalyzer) << "spectrum tuning profile refused, keeping the current one:" << *problem;
        return false;
    }
    m_tuningProfile = profile;
    m_chain->configure(m_tuningProfile);
    return true;
}

void SpectrumAnalyzer::append(std::span<const float> samples)
{
    m_circularBuffer.write(samples);
}

std::vector<double> SpectrumAnalyzer::baseLevels(std::span<const float> magnitudes) const
{
    std::vector<double> levels =
        RealFFT::bandSums(magnitudes, m_baseLayout.edges, false, binWidth());
    // Only ever shrinks, which keeps the index into windowCalibration below six.
    levels.resize(std::min<size_t>(levels.size(), band_analyzer_detail::kBaseBands));
    for (size_t i = 0; i < levels.size(); ++i)
        levels[i] /= m_tuningProfile.windowCalibration[i];
    return levels;
}

std::vector<double> SpectrumAnalyzer::subBandLevels(std::span<const float> magnitudes,
                                                    std::span<const double> baseLevels) const
{
    const TuningProfile &profile = m_tuningProfile;
    const std::vector<double> &x = m_layout.edges;
    const std::vector<double> sums = RealFFT::bandSums(magnitudes, x, true, binWidth());
    const std::vector<double> factors = m_layout.widthFactors();
    std::vector<double> levels(sums.size(), 0.0);
    for (size_t i = 0; i < sums.size() && i < factors.size(); ++i) {
        const size_t p = size_t(std::clamp(m_layout.parent[i], 0, band_analyzer_detail::kBaseBands - 1));
        // A band whose two edges match its parent's within 0.01 is that base band undivided, so it
        // takes the base level without width factor or trim. Otherwise a sum of 2.0 with factor
        // 3.0, calibration 1.5 and trim 0.5 gives 2.0.
        const bool wholeBase = std::abs(x[i] - profile.baseEdges[p]) < 0.01
            && std::abs(x[i + 1] - profile.baseEdges[p + 1]) < 0.01;
        if (wholeBase)
            levels[i] = p < baseLevels.size() ? baseLevels[p] : 0.0;
        else
            levels[i] = sums[i] * factors[i] / profile.windowCalibration[p] * profile.subBandTrim;
    }
    return levels;
}

std::vector<float> SpectrumAnalyzer::process(double dt)
{
    m_circularBuffer.snapshot(m_window);
    if (m_fft)
        m_fft->magnitudes(m_window, m_magnitudes);
    else
        m_magnitudes.clear();
    std::vector<double> levels;
    // With no magnitudes the chain still runs, on one zero per band, so its state keeps advancing
    // by `dt`.
    if (m_magnitudes.empty()) {
        levels.assign(size_t(m_bandCount), 0.0);
    } else {
        levels = baseLevels(m_magnitudes);
        // The new levels are built in a separate vector and assigned after the call returns, so
        // the old ones stay readable as input meanwhile.
        if (m_bandCount > band_analyzer_detail::kBaseBands)
            levels = subBandLevels(m_magnitudes, levels);
    }
    return m_chain->process(levels, m_tuningProfile, dt, m_reactivity, m_noiseGateScale);
}

void SpectrumAnalyzer::reset()
{
    // Clears the samples as well as the chain; otherwise the next process() would still analyse
    // audio from before the reset.
    m_circularBuffer.reset();
    m_chain->reset();
}

} // namespace pelko

/*
 * Shapes raw band levels for display while carrying state from call to call. configure turns the
 * profile's lists into one gain, exponent and punch per band; process applies them, compares the
 * result with a weighted reference of earlier frames and emphasizes the rise. The shaped levels,
 * not the emphasized output, enter the history, so an emphasis does not feed back into later
 * references.
 */
#include "audio/bands/band_chain.h"

#include "audio/bands/tuning_profile.h"

#include <algorithm>
#include <cmath>

namespace pelko {

namespace band_chain_detail {

// Limited to 0...1, with NaN as 0.
double unitClamp(double value)
{
    // A comparison with NaN is false, so NaN falls to the 0 branch.
    return value > 0 ? std::min(value, 1.0) : 0.0;
}

// Raised to at least 0, with NaN as 0.
double nonNegative(double value)
{
    return value > 0 ? value : 0.0;
}

} // namespace band_chain_detail

SpectrumChain::SpectrumChain(int bandCount, BandLayout layout, const TuningProfile &profile)
    : m_bandCount(bandCount)
    , m_layout(std::move(layout))
{
    // The per-band vectors are sized before configure runs, because it takes its band count from
    // m_output.
    const size_t n = size_t(std::max(m_layout.bandCount(), 1));
    for (auto &frame : m_history)
        frame.assign(n, 0.0);
    m_slow.assign(n, 0.0);
    m_shaped.assign(n, 0.0);
    m_output.assign(n, 0.0f);
    configure(profile);
}

void SpectrumChain::configure(const TuningProfile &profile)
{
    const size_t n = m_output.size();
    m_gain.resize(n);
    m_exponent.resize(n);
    m_punch.resize(n);
    for (size_t i = 0; i < n; ++i) {
        const double centre = m_layout.centre(int(i));
        m_gain[i] = BandLayout::interpolate(profile.gains, profile.baseEdges, centre);
        m_exponent[i] = BandLayout::interpolate(profile.exponents, profile.baseEdges, centre);
        m_punch[i] = BandLayout::interpolate(profile.punch, profile.baseEdges, centre);
    }
}

void SpectrumChain::reset()
{
    for (auto &frame : m_history)
        std::fill(frame.begin(), frame.end(), 0.0);
    std::fill(m_slow.begin(), m_slow.end(), 0.0);
    std::fill(m_output.begin(), m_output.end(), 0.0f);
}

const std::vector<float> &SpectrumChain::process(std::span<const double> levels, const TuningProfile &profile,
                                                 double dt, double reactivity, double noiseGateScale)
{
    using band_chain_detail::nonNegative;
    using band_chain_detail::unitClamp;
    const size_t n = m_output.size();

    for (size_t i = 0; i < n; ++i) {
        // The level is raised to 0 first, since std::pow gives NaN for a negative base with a
        // fractional exponent.
        const double x = nonNegative((i < levels.size() ? levels[i] : 0.0) * m_gain[i]);
        m_shaped[i] = unitClamp(std::pow(x, m_exponent[i]));
    }

    const double step = std::isnan(dt) ? 0.001 : std::clamp(dt, 0.001, 0.2);
    // The exponential keeps the average independent of the call rate: at constant input two steps
    // of 0.01 s equal one of 0.02 s.
    const double alpha = 1 - std::exp(-step / std::max(profile.slowTau, 0.000001));
    for (size_t i = 0; i < n; ++i)
        m_slow[i] += (m_shaped[i] - m_slow[i]) * alpha;

    const double gate = nonNegative(noiseGateScale);
    const double lo = profile.deadbandLow * gate;
    const double hi = profile.deadbandHigh * gate;
    const double gateLow = profile.gateLow > 0.000001 ? profile.gateLow : 0.000001;
    const double rho = nonNegative(reactivity);
    const std::vector<double> &kernel = profile.referenceKernel;

    for (size_t i = 0; i < n; ++i) {
        // Kernel entries past the third read the oldest frame again.
        double reference = 0;
        for (size_t k = 0; k < kernel.size(); ++k)
            reference += kernel[k] * m_history[std::min<size_t>(k, 2)][i];
        const double rise = std::max(m_shaped[i] - reference, 0.0);
        // The punch fades out as the band's slow average approaches gateLow.
        const double fade = std::clamp(1 - m_slow[i] / gateLow, 0.0, 1.0);
        const double emphasis = (fade * m_punch[i] + profile.punchBase) * rho;
        // With a dead band of 0.02 to 0.06 a rise of 0.04 gets weight 0.5. A gate scale of 0 makes
        // both bounds 0, which gives full weight and avoids dividing by zero.
        const double weight = lo >= hi ? 1.0 : std::clamp((rise - lo) / (hi - lo), 0.0, 1.0);
        m_output[i] = float(unitClamp(m_shaped[i] + rise * emphasis * weight));
    }

    // The oldest frame's storage becomes the newest.
    std::rotate(m_history.begin(), m_history.begin() + 2, m_history.end());
    // m_shaped receives the oldest frame's stale values, which the next call overwrites before
    // reading them.
    m_history[0].swap(m_shaped);
    return m_output;
}

} // namespace pelko

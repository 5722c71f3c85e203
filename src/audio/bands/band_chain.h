#pragma once
// The per-band shaping of the spectrum: gain and exponent, then an emphasis of rises above the band's recent
// frames, faded out where the band is loud for long and held back inside a small dead band.
#include "audio/bands/band_layout.h"

#include <array>
#include <span>
#include <vector>

namespace pelko {

struct TuningProfile;

class SpectrumChain
{
public:
    SpectrumChain(int bandCount, BandLayout layout, const TuningProfile &profile);

    int bandCount() const { return m_bandCount; }
    const BandLayout &layout() const { return m_layout; }
    // Bands of the layout, at least one.
    int size() const { return int(m_output.size()); }
    const std::vector<double> &gain() const { return m_gain; }
    const std::vector<double> &exponent() const { return m_exponent; }
    const std::vector<double> &punch() const { return m_punch; }

    // The profile's per-band lists evaluated at each band's centre; the smoothing state stays.
    void configure(const TuningProfile &profile);
    // Forgets the previous frames.
    void reset();
    // One level in 0...1 per band; missing input levels count as 0.
    const std::vector<float> &process(std::span<const double> levels, const TuningProfile &profile, double dt,
                                      double reactivity, double noiseGateScale);

private:
    int m_bandCount;
    BandLayout m_layout;
    std::vector<double> m_gain;
    std::vector<double> m_exponent;
    std::vector<double> m_punch;
    // The shaped levels of the last three calls, the most recent first.
    std::array<std::vector<double>, 3> m_history;
    std::vector<double> m_slow;
    std::vector<double> m_shaped;
    std::vector<float> m_output;
};

} // namespace pelko

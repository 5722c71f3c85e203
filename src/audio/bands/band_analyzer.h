#pragma once
// Turns the latest 2,048 samples into a few band levels in 0...1 for a bar display: a ring of samples, a windowed
// FFT, band sums over a layout with their calibration, and the shaping chain. One analyzer serves one sample rate.
#include "audio/bands/band_layout.h"
#include "audio/bands/circular_buffer.h"
#include "audio/bands/tuning_profile.h"

#include <memory>
#include <span>
#include <vector>

namespace pelko {

class RealFFT;
class SpectrumChain;

class SpectrumAnalyzer
{
public:
    static constexpr int kWindowSize = 2048;

    // A band count below 1 counts as 1 and a sample rate below 1 as 1. A profile outside its limits is refused
    // (and logged) in favour of the default.
    SpectrumAnalyzer(int bandCount, double sampleRate, const TuningProfile &profile, double reactivity,
                     double noiseGateScale);
    ~SpectrumAnalyzer();
    SpectrumAnalyzer(const SpectrumAnalyzer &) = delete;
    SpectrumAnalyzer &operator=(const SpectrumAnalyzer &) = delete;

    int bandCount() const { return m_bandCount; }
    double sampleRate() const { return m_sampleRate; }
    int windowSize() const { return kWindowSize; }
    const BandLayout &layout() const { return m_layout; }
    const BandLayout &baseLayout() const { return m_baseLayout; }
    const SpectrumChain &chain() const { return *m_chain; }
    const CircularBuffer &circularBuffer() const { return m_circularBuffer; }

    double reactivity() const { return m_reactivity; }
    // Stored raised to at least 0; NaN becomes 0.
    void setReactivity(double reactivity);
    double noiseGateScale() const { return m_noiseGateScale; }
    void setNoiseGateScale(double scale);
    const TuningProfile &tuningProfile() const { return m_tuningProfile; }
    // Takes the profile's shaping at once; the layouts and the smoothing state stay. A profile outside its limits
    // is refused and logged, and the current one stays. Returns whether it was taken.
    bool setTuningProfile(const TuningProfile &profile);

    void append(std::span<const float> samples);
    // One level per band of the layout, from the latest 2,048 samples; dt is the time since the previous call.
    std::vector<float> process(double dt);
    void reset();

    // The calibrated base levels: each base band's sum over its calibration.
    std::vector<double> baseLevels(std::span<const float> magnitudes) const;
    // The input levels of more than six bands: each sub-band's sum scaled to its parent's width, calibrated and
    // trimmed, or its parent's level where it covers the whole base band.
    std::vector<double> subBandLevels(std::span<const float> magnitudes, std::span<const double> baseLevels) const;

private:
    double binWidth() const { return m_sampleRate / kWindowSize; }

    int m_bandCount;
    double m_sampleRate;
    double m_reactivity = 0;
    double m_noiseGateScale = 0;
    TuningProfile m_tuningProfile;
    CircularBuffer m_circularBuffer;
    std::unique_ptr<RealFFT> m_fft;
    BandLayout m_layout;
    BandLayout m_baseLayout;
    std::unique_ptr<SpectrumChain> m_chain;
    // Reused from call to call, so a tick allocates nothing for the window and the magnitudes.
    std::vector<float> m_window;
    std::vector<float> m_magnitudes;
};

} // namespace pelko

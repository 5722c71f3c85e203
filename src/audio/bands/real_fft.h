#pragma once
// A windowed real FFT of one fixed size, giving the magnitudes the band sums are calibrated for: 4·|X[k]|/n per
// bin, with the DC and Nyquist terms folded into the first value as a packed real transform carries them.
#include <memory>
#include <span>
#include <vector>

namespace pelko {

class RealTransform;

class RealFFT
{
public:
    // Nothing unless n is a power of two above 1 and the FFT module is there and can plan it.
    static std::unique_ptr<RealFFT> create(int n);
    ~RealFFT();
    RealFFT(const RealFFT &) = delete;
    RealFFT &operator=(const RealFFT &) = delete;

    int fftSize() const { return m_fftSize; }
    int halfSize() const { return m_fftSize / 2; }
    const std::vector<float> &window() const { return m_window; }

    // `halfSize` magnitudes of the first n samples under the periodic Hann window, or nothing when fewer than n
    // samples are given.
    std::vector<float> magnitudes(std::span<const float> samples);
    // The same into `out`, reusing its storage; leaves `out` empty when there are too few samples.
    void magnitudes(std::span<const float> samples, std::vector<float> &out);

    // One sum per band between consecutive `edges`, times √(32/3). Base bands take every bin inside them at full
    // weight and a bin across a boundary at a weight of one over the width in hertz of the band it leaves; sub-bands
    // skip bins outside the edges and take every other bin at full weight.
    static std::vector<double> bandSums(std::span<const float> magnitudes, std::span<const double> edges,
                                        bool subBands, double binWidth);

private:
    RealFFT(int n, std::unique_ptr<RealTransform> plan);

    int m_fftSize;
    std::vector<float> m_window;
    std::unique_ptr<RealTransform> m_plan;
};

} // namespace pelko

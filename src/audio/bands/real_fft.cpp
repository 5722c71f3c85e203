/*
 * Turns a block of samples into scaled magnitudes and adds such magnitudes up into frequency
 * bands. create() checks the size and obtains the plan, so an instance always has one;
 * magnitudes() then fills the plan's input, executes it and reads its output. These buffers belong
 * to the instance, so calls on one instance must not overlap. bandSums() keeps no state and needs
 * only the bin width that matches its magnitudes.
 */
#include "audio/bands/real_fft.h"

#include "audio/bands/fft_module.h"
#include "core/module_loader.h"

#include <cmath>
#include <numbers>

namespace pelko {

namespace real_fft_detail {

constexpr double kBandSumScale = 3.265986323710904; // √(32/3)

} // namespace real_fft_detail

std::unique_ptr<RealFFT> RealFFT::create(int n)
{
    // n & (n - 1) clears the lowest set bit: 1024 gives 0, 1000 gives 992. The first test is
    // needed because 1 would pass the second.
    if (n <= 1 || (n & (n - 1)) != 0)
        return nullptr;
    FftModule *fft = loadModule<FftModule>();
    std::unique_ptr<RealTransform> plan = fft ? fft->plan(n) : nullptr;
    if (!plan)
        return nullptr;
    return std::unique_ptr<RealFFT>(new RealFFT(n, std::move(plan)));
}

RealFFT::RealFFT(int n, std::unique_ptr<RealTransform> plan)
    : m_fftSize(n)
    , m_window(size_t(n))
    , m_plan(std::move(plan))
{
    // Dividing by n, not n - 1, makes the window periodic: n = 4 gives 0, 0.5, 1, 0.5.
    for (int i = 0; i < n; ++i)
        m_window[size_t(i)] = float(0.5 - 0.5 * std::cos(2 * std::numbers::pi * double(i) / double(n)));
}

RealFFT::~RealFFT() = default;

std::vector<float> RealFFT::magnitudes(std::span<const float> samples)
{
    std::vector<float> out;
    magnitudes(samples, out);
    return out;
}

void RealFFT::magnitudes(std::span<const float> samples, std::vector<float> &out)
{
    const size_t n = size_t(m_fftSize);
    if (samples.size() < n) {
        out.clear();
        return;
    }
    float *input = m_plan->input();
    for (size_t i = 0; i < n; ++i)
        input[i] = samples[i] * m_window[i];
    m_plan->execute();

    // The plan gives the plain DFT; a packed transform gives twice that, scaled by 1/halfSize: 4/n in all.
    const float *x = m_plan->output();
    const auto re = [x](size_t k) { return x[2 * k]; };
    const auto im = [x](size_t k) { return x[2 * k + 1]; };
    const float scale = 4.0f / float(n);
    const size_t half = n / 2;
    out.resize(half);
    // Both terms are purely real for real input, so their imaginary parts are left out. With n =
    // 8, re(0) = 3 and re(4) = 4 the value is 5 · 4/8 = 2.5.
    out[0] = std::sqrt(re(0) * re(0) + re(half) * re(half)) * scale;
    for (size_t k = 1; k < half; ++k)
        out[k] = std::sqrt(re(k) * re(k) + im(k) * im(k)) * scale;
}

std::vector<double> RealFFT::bandSums(std::span<const float> magnitudes, std::span<const double> edges, bool subBands,
                                      double binWidth)
{
    if (edges.size() < 2 || magnitudes.empty())
        return {};
    const size_t bands = edges.size() - 1;
    std::vector<double> sums(bands, 0.0);
    size_t current = 0;
    // Bin frequencies rise with k, so the current band only moves forward; the edges must be in
    // ascending order.
    for (size_t k = 0; k < magnitudes.size(); ++k) {
        const double f = double(k) * binWidth;
        const double a = magnitudes[k];
        if (subBands) {
            if (f < edges.front() || f >= edges.back())
                continue;
            size_t band = bands - 1;
            // Finds the first upper edge above f, else keeps the last band. A bin exactly on an
            // inner edge goes to the upper band, whereas the base bands below give it to the lower
            // one.
            for (size_t j = current + 1; j < bands; ++j) {
                if (f < edges[j]) {
                    band = j - 1;
                    break;
                }
            }
            current = band;
            sums[band] += a;
            continue;
        }
        const double lo = edges[current];
        const double hi = edges[current + 1];
        if (lo <= f && f <= hi) {
            sums[current] += a;
            continue;
        }
        // lo and hi still describe the old band after this move. With edges 20, 81, 170 and bins
        // 50 Hz apart, the bin at 100 Hz adds a/61 to the second band, and the one at 150 Hz then
        // adds all of a. Bins below the first edge or above the last also land here, in the
        // nearest band: 0 Hz adds a/61 to the first, 200 Hz adds a/89 to the second.
        if (current + 1 < bands && f >= hi) {
            while (current < bands - 1 && f >= edges[current + 1])
                ++current;
        }
        // A bin outside the band it was measured against counts at a weight of one over that band's width.
        sums[current] += a / (hi - lo);
    }
    for (double &sum : sums)
        sum *= real_fft_detail::kBandSumScale;
    return sums;
}

} // namespace pelko

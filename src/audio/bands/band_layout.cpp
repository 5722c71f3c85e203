/*
 * Builds band layouts and derives per-band values from them. make shares the requested bands among
 * the six base bands in proportion to their octaves, limits the shares by the FFT bins at hand,
 * then places the inner edges. interpolate carries six-entry lists over to such finer layouts, and
 * widthFactors compares a sub-band's bin count with its parent's. Bin ranges are half-open, so
 * neighbouring bands share an edge but no bin.
 */
#include "audio/bands/band_layout.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>

namespace pelko {

namespace band_layout_detail {

constexpr int kBaseBands = 6;
// Keeps a frequency that lies exactly on a bin boundary on that boundary's bin.
constexpr double kBinEpsilon = 0.000000001;

// The first bin at or above a frequency. A quotient that should be 8 but comes out a hair above it
// would round up to 9 without the epsilon.
int64_t binAtOrAbove(double hertz, double binWidth)
{
    return int64_t(std::ceil(hertz / binWidth - kBinEpsilon));
}

} // namespace band_layout_detail

BandLayout BandLayout::base(std::vector<double> edges, double binWidth)
{
    BandLayout layout;
    layout.edges = std::move(edges);
    for (int i = 0; i < layout.bandCount(); ++i)
        layout.parent.push_back(i);
    layout.binWidth = binWidth;
    return layout;
}

double BandLayout::centre(int band) const
{
    if (band < 0 || band + 1 >= int(edges.size()))
        return 0;
    return std::sqrt(edges[size_t(band)] * edges[size_t(band) + 1]);
}

const std::vector<double> &BandLayout::builtInBaseEdges()
{
    static const std::vector<double> edges{20, 81, 170, 527, 1500, 4500, 10000};
    return edges;
}

double BandLayout::interpolate(const std::vector<double> &values, const std::vector<double> &baseEdges, double hertz)
{
    using band_layout_detail::kBaseBands;
    if (values.size() < size_t(kBaseBands) || baseEdges.size() < size_t(kBaseBands) + 1)
        return values.empty() ? 0.0 : values.front();
    std::array<double, kBaseBands> nodes;
    for (size_t k = 0; k < nodes.size(); ++k)
        nodes[k] = std::log2(std::sqrt(baseEdges[k] * baseEdges[k + 1]));
    // The floor keeps the logarithm finite for 0 Hz, which centre returns for a band out of range;
    // such a band then gets the first value.
    const double m = std::log2(std::max(hertz, 0.000000001));
    if (m <= nodes[0])
        return values[0];
    if (m >= nodes[kBaseBands - 1])
        return values[kBaseBands - 1];
    // Finds the last node at or below m. The early returns leave m strictly between the first and
    // last node, so u is at most 4 and u + 1 stays in range.
    size_t u = 0;
    for (size_t k = 1; k < kBaseBands - 1; ++k) {
        if (nodes[k] <= m)
            u = k;
    }
    const double t = (m - nodes[u]) / (nodes[u + 1] - nodes[u]);
    // A quarter of the way from value 1 to value 2, t = 0.25 gives 0.15625 and so 1.15625. The
    // slope is 0 at the nodes, so the curve has no kinks there.
    return values[u] + (values[u + 1] - values[u]) * t * t * (3 - 2 * t);
}

BandLayout BandLayout::make(int bandCount, const std::vector<double> &e, double w, double lowEdge)
{
    using band_layout_detail::binAtOrAbove;
    using band_layout_detail::kBaseBands;
    using band_layout_detail::kBinEpsilon;
    // The negated test also sends a NaN bin width to the base layout.
    if (bandCount <= kBaseBands || e.size() < size_t(kBaseBands) + 1 || !(w > 0))
        return base(e, w);

    std::array<double, kBaseBands> start, end, octaves, remainder;
    std::array<int64_t, kBaseBands> avail, count;
    for (int k = 0; k < kBaseBands; ++k) {
        // The raised low edge stops at 0.9 of the first band's upper edge, so that band keeps some
        // width: with an upper edge of 81 Hz, a low edge of 100 becomes 72.9.
        start[k] = k == 0 ? std::min(0.9 * e[1], std::max(20.0, lowEdge)) : e[size_t(k)];
        end[k] = e[size_t(k) + 1];
        // At 23.4375 Hz per bin, 20 to 81 Hz covers bins 1 to 3, so this band can hold three
        // sub-bands.
        avail[k] = std::max<int64_t>(binAtOrAbove(end[k], w) - binAtOrAbove(start[k], w), 1);
        octaves[k] = std::log2(end[k] / start[k]);
    }
    double octaveSum = 0;
    for (double o : octaves)
        octaveSum += o;
    // Edges that do not rise leave nothing to share out.
    if (!(octaveSum > 0) || !std::isfinite(octaveSum))
        return base(e, w);

    int64_t left = bandCount;
    for (int k = 0; k < kBaseBands; ++k) {
        // Largest-remainder sharing: whole parts first, then the leftovers by fraction. Seven
        // bands over the built-in edges from 20 Hz give each base band one, and the seventh goes
        // to the last, whose share of about 0.90 has the largest fraction.
        const double share = octaves[k] * bandCount / octaveSum;
        const double whole = std::trunc(share);
        count[k] = std::min(std::max<int64_t>(int64_t(whole), 1), avail[k]);
        remainder[k] = share - whole;
        left -= count[k];
    }
    while (left > 0) {
        int chosen = -1;
        for (int k = 0; k < kBaseBands; ++k) {
            if (count[k] < avail[k] && (chosen < 0 || remainder[k] > remainder[chosen]))
                chosen = k;
        }
        if (chosen >= 0) {
            // Having received one, the band drops behind the others, so the next leftover goes
            // elsewhere while they still have free bins.
            remainder[chosen] -= 1;
        } else {
            // No band has a free bin: the widest per sub-band takes the rest, cut again below.
            chosen = 0;
            for (int k = 1; k < kBaseBands; ++k) {
                if (octaves[k] / double(count[k]) > octaves[chosen] / double(count[chosen]))
                    chosen = k;
            }
        }
        ++count[chosen];
        --left;
    }
    // Raising small shares to one band can overshoot the total. The excess comes from bands that
    // hold more than one, smallest remainder first.
    while (left < 0) {
        int chosen = -1;
        for (int k = 0; k < kBaseBands; ++k) {
            if (count[k] > 1 && (chosen < 0 || remainder[k] < remainder[chosen]))
                chosen = k;
        }
        if (chosen < 0)
            break;
        --count[chosen];
        remainder[chosen] += 1;
        ++left;
    }

    BandLayout layout;
    layout.binWidth = w;
    for (int k = 0; k < kBaseBands; ++k) {
        const int64_t b0 = binAtOrAbove(start[k], w);
        const int64_t b1 = binAtOrAbove(end[k], w);
        const int64_t available = b1 - b0;
        // Cuts the count back to the bins that exist, which is where surplus bands handed out
        // above disappear.
        const int64_t m = available < 1 ? 1 : std::clamp<int64_t>(count[k], 1, available);
        layout.edges.push_back(std::min(start[k], end[k]));
        layout.parent.push_back(k);
        // Tracks the last boundary used. A boundary must lie past it and leave one bin for each
        // sub-band still to come, hence the limit b1 - (m - j).
        int64_t previous = b0;
        for (int64_t j = 1; j < m; ++j) {
            // Inner edges are evenly spaced in octaves, then moved up to a bin: 1500 to 4500 Hz in
            // two parts splits at about 2598 Hz, which becomes bin 111, or 2601.5625 Hz, at
            // 23.4375 Hz per bin.
            const double point = start[k] * std::pow(end[k] / start[k], double(j) / double(m));
            const int64_t boundary = int64_t(std::ceil(point / w - kBinEpsilon));
            // Every sub-band keeps at least one bin.
            const int64_t bin = std::min(std::max(boundary, previous + 1), b1 - (m - j));
            layout.edges.push_back(std::min(end[k], std::max(start[k], double(bin) * w)));
            layout.parent.push_back(k);
            previous = bin;
        }
    }
    // The loop adds lower edges only, so the last band still needs its upper one.
    layout.edges.push_back(e[kBaseBands]);
    return layout;
}

std::vector<double> BandLayout::widthFactors() const
{
    using band_layout_detail::kBaseBands;
    const std::vector<double> &builtIn = builtInBaseEdges();
    std::vector<double> factors;
    const int bands = bandCount();
    factors.reserve(size_t(bands));
    for (int i = 0; i < bands; ++i) {
        const int p = std::clamp(i < int(parent.size()) ? parent[size_t(i)] : i, 0, kBaseBands - 1);
        const double low = edges[size_t(i)];
        const double high = edges[size_t(i) + 1];
        if (binWidth > 0) {
            // The first parent is measured from the layout's own lowest edge, because make may
            // have raised it.
            const double from = p == 0 ? edges[0] : builtIn[size_t(p)];
            const double parentBins = std::max(std::ceil(builtIn[size_t(p) + 1] / binWidth) - std::ceil(from / binWidth), 1.0);
            const double ownBins = std::max(std::ceil(high / binWidth) - std::ceil(low / binWidth), 1.0);
            // At 23.4375 Hz per bin, the parent 1500 to 4500 Hz has 128 bins and a sub-band up to
            // 2601.5625 Hz has 47, a factor of about 2.72.
            factors.push_back(parentBins / ownBins);
        } else {
            factors.push_back((builtIn[size_t(p) + 1] - builtIn[size_t(p)]) / (high - low));
        }
    }
    return factors;
}

} // namespace pelko

#pragma once
// Frequency bands over the FFT bins: the six base bands of a tuning profile, or those bands split into sub-bands
// whose number follows each band's width in octaves, with inner edges on bin boundaries.
#include <QMetaType>
#include <vector>

namespace pelko {

struct BandLayout {
    // Ascending; B + 1 edges in hertz describe B bands.
    std::vector<double> edges;
    // For each band, the base band (0...5) it lies in.
    std::vector<int> parent;
    // Hertz per FFT bin: sample rate / 2048.
    double binWidth = 0;

    bool operator==(const BandLayout &) const = default;

    // Bands numbered as their own parents (0, 1, ...).
    static BandLayout base(std::vector<double> edges, double binWidth);
    int bandCount() const { return edges.size() > 1 ? int(edges.size()) - 1 : 0; }
    // The geometric mean of the band's edges.
    double centre(int band) const;

    // A six-entry per-band list (gains, exponents, punch) at any frequency: a smoothstep between the base band
    // centres on a log scale, flat beyond the first and last centre. A shorter list is not interpolated: its
    // first entry holds everywhere (0 for an empty list).
    static double interpolate(const std::vector<double> &values, const std::vector<double> &baseEdges, double hertz);

    // The layout of `bandCount` bands over `baseEdges` (at least seven) with the lowest edge raised towards
    // `lowEdge`; six or fewer bands give the base layout. A base band narrower than its share of sub-bands gets
    // one per bin, so the result may hold fewer bands than asked for.
    static BandLayout make(int bandCount, const std::vector<double> &baseEdges, double binWidth, double lowEdge);

    // Per band, how many bins its parent base band spans relative to how many it spans itself, so a narrow
    // sub-band reads as loud as its whole parent would.
    std::vector<double> widthFactors() const;

    // The edges the width compensation measures parents against, whatever the profile says.
    static const std::vector<double> &builtInBaseEdges();
};

} // namespace pelko

Q_DECLARE_METATYPE(pelko::BandLayout)

#pragma once
// A sine tone as float samples, for tests that feed sound to the spectrum.
#include <cmath>
#include <numbers>
#include <vector>

namespace pelko::test {

// `count` samples of a tone at `hertz`, starting `first` samples into it, so consecutive blocks join up.
inline std::vector<float> sineTone(double hertz, double amplitude, double sampleRate, int count, int first = 0)
{
    std::vector<float> samples(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i)
        samples[size_t(i)] = float(amplitude * std::sin(2 * std::numbers::pi * hertz * (first + i) / sampleRate));
    return samples;
}

} // namespace pelko::test

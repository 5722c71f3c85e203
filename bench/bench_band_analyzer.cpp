// The live spectrum runs one analyzer step per display tick, 30 times a second on the main thread, so each must
// stay far below a frame. Measured here: one SpectrumAnalyzer::process at 48 kHz (the 2,048-point FFT, the band
// sums and the chain) for the six bars of the recording view and for 32 sub-bands, with a tick's worth of new
// samples (1,600 at 48 kHz) appended before each step as the display loop does.
#include "audio/bands/band_analyzer.h"
#include "audio/bands/tuning_profile.h"

#include <benchmark/benchmark.h>
#include <cmath>
#include <numbers>
#include <vector>

using namespace pelko;

namespace bench_band_analyzer_detail {

// Two tones and a little hiss, so every band has something to sum.
std::vector<float> sound(int count)
{
    std::vector<float> samples(static_cast<size_t>(count));
    unsigned noise = 12345;
    for (int i = 0; i < count; ++i) {
        noise = noise * 1103515245u + 12345u;
        const double hiss = (double((noise >> 16) & 0x7fff) / 32768.0 - 0.5) * 0.02;
        samples[size_t(i)] = float(0.3 * std::sin(2 * std::numbers::pi * 440.0 * i / 48000.0)
                                   + 0.1 * std::sin(2 * std::numbers::pi * 3100.0 * i / 48000.0) + hiss);
    }
    return samples;
}

void processTick(benchmark::State &state)
{
    SpectrumAnalyzer analyzer(int(state.range(0)), 48000, TuningProfile::defaultProfile(), 1.6, 0.8);
    const std::vector<float> samples = sound(48000);
    const std::span<const float> all(samples);
    analyzer.append(all.first(2048));
    size_t offset = 0;
    for (auto _ : state) {
        if (offset + 1600 > samples.size())
            offset = 0;
        analyzer.append(all.subspan(offset, 1600));
        offset += 1600;
        benchmark::DoNotOptimize(analyzer.process(1.0 / 30).data());
    }
}

} // namespace bench_band_analyzer_detail

BENCHMARK(bench_band_analyzer_detail::processTick)->Arg(6)->Arg(32)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();

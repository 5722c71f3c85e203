// The capture path runs on the capture thread once per block of input: a 4,096-frame block is 85 ms of audio at
// 48 kHz and 256 ms at 16 kHz, and everything done with it has to stay far below that. Measured here: the audio
// router with each of its states for a 4,096-frame buffer in the capture format (the sink's own work on a block is
// in bench_audio_capture).
#include "audio/audio_router.h"
#include "audio/live_transcriber.h"
#include "core/app_identity.h"
#include "core/settings.h"

#include <QCoreApplication>
#include <benchmark/benchmark.h>
#include <cmath>
#include <numbers>

using namespace pelko;

namespace bench_audio_router_detail {

// An engine that takes the audio and does nothing with it.
class DiscardingEngine final : public LiveTranscriber
{
public:
    QCoro::Task<std::expected<void, LiveEngineError>> start() override
    {
        co_return std::expected<void, LiveEngineError>();
    }
    void append(const AudioBuffer &buffer) override { benchmark::DoNotOptimize(buffer.samples().data()); }
    QCoro::Task<> flush() override { co_return; }
    QCoro::Task<> finish() override { co_return; }
};

// Speech at a quiet talking level, so the voice gain has work to do.
AudioBuffer speechBuffer()
{
    std::vector<qint16> samples(4096);
    for (size_t i = 0; i < samples.size(); ++i)
        samples[i] = qint16(600.0 * std::sin(2.0 * std::numbers::pi * 220.0 * double(i) / 16000.0));
    return AudioBuffer(std::move(samples));
}

enum class RouterState { attached, holdingRing, idle };

void route(benchmark::State &state, RouterState routerState, bool boost)
{
    Settings::standard().setBool(QString::fromLatin1(kVoiceBoostKey), boost);
    AudioRouter router;
    switch (routerState) {
    case RouterState::attached: router.attach(std::make_shared<DiscardingEngine>(), 0.0); break;
    case RouterState::holdingRing: router.holdFreshKeepingLast(0.0, 3.0); break;
    case RouterState::idle: break;
    }
    const AudioBuffer buffer = speechBuffer();
    for (auto _ : state)
        router.route(buffer);
}

} // namespace bench_audio_router_detail

// The benchmark macros paste the function's name into identifiers, so it must be unqualified.
using bench_audio_router_detail::route;
using bench_audio_router_detail::RouterState;
BENCHMARK_CAPTURE(route, attached_boost, RouterState::attached, true);
BENCHMARK_CAPTURE(route, attached_no_boost, RouterState::attached, false);
BENCHMARK_CAPTURE(route, holding_3s_ring_boost, RouterState::holdingRing, true);
BENCHMARK_CAPTURE(route, idle, RouterState::idle, true);

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    applyApplicationIdentity();
    Settings::setStandard(std::make_shared<Settings>());
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

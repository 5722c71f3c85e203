// The capture path runs on the capture thread once per block of input: a 4,096-frame block is 85 ms of audio at
// 48 kHz and 256 ms at 16 kHz, and everything done with it has to stay far below that. Measured here: the audio
// router with each of its states for a 4,096-frame buffer in the capture format, and the sink's whole block
// (level, conversion from a 48 kHz stereo float microphone, the part file write and the router).
#include "audio/audio_capture_sink.h"
#include "audio/audio_router.h"
#include "audio/audio_input.h"
#include "audio/live_transcriber.h"
#include "core/app_identity.h"
#include "core/settings.h"

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>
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

// A microphone that hands the sink the same block whenever the benchmark asks.
class BlockSource final : public AudioInput
{
public:
    static constexpr CaptureInputFormat kFormat{48000, 2, CaptureInputFormat::SampleFormat::float32};
    CaptureInputFormat selectInput(const std::optional<QString> &) override { return kFormat; }
    std::expected<void, QString> start(int framesPerBlock, BlockHandler handler) override
    {
        m_frames = framesPerBlock;
        m_block.resize(size_t(framesPerBlock) * 2);
        for (size_t i = 0; i < m_block.size(); ++i)
            m_block[i] = 0.05f * float(std::sin(2.0 * std::numbers::pi * 220.0 * double(i / 2) / 48000.0));
        m_handler = std::move(handler);
        return {};
    }
    void stop() override { m_handler = nullptr; }
    void watchConfiguration(std::function<void()>) override {}
    void deliver() { m_handler(reinterpret_cast<const char *>(m_block.data()), m_frames); }

private:
    BlockHandler m_handler;
    std::vector<float> m_block;
    int m_frames = 0;
};

void sinkBlock(benchmark::State &state)
{
    Settings::standard().setBool(QString::fromLatin1(kVoiceBoostKey), true);
    QTemporaryDir folder;
    auto source = std::make_unique<BlockSource>();
    BlockSource *microphone = source.get();
    AudioCaptureSink sink(std::move(source));
    auto router = std::make_shared<AudioRouter>();
    router->attach(std::make_shared<DiscardingEngine>(), 0.0);
    sink.onBuffer = [router](const AudioBuffer &buffer) { router->route(buffer); };
    sink.onLevel = [](float level) { benchmark::DoNotOptimize(level); };
    if (!sink.openPart(folder.filePath(QStringLiteral("part-1.caf"))) || !sink.startEngine()) {
        state.SkipWithError("no part file");
        return;
    }
    for (auto _ : state)
        microphone->deliver();
    state.counters["frames written"] = double(sink.framesWritten());
}

} // namespace bench_audio_router_detail

// The benchmark macros paste the function's name into identifiers, so it must be unqualified.
using bench_audio_router_detail::route;
using bench_audio_router_detail::RouterState;
using bench_audio_router_detail::sinkBlock;
BENCHMARK_CAPTURE(route, attached_boost, RouterState::attached, true);
BENCHMARK_CAPTURE(route, attached_no_boost, RouterState::attached, false);
BENCHMARK_CAPTURE(route, holding_3s_ring_boost, RouterState::holdingRing, true);
BENCHMARK_CAPTURE(route, idle, RouterState::idle, true);
BENCHMARK(sinkBlock);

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

// The capture sink's work on one block of input runs on the capture thread: a 4,096-frame block is 85 ms of audio
// at 48 kHz, and the tap has to stay far below that. Measured here: the whole tap for a block from a 48 kHz stereo
// float microphone (spectrum hand-off, level, conversion to 16 kHz mono, part file write), with and without the
// spectrum shown (the audio router behind the sink is measured in bench_audio_router); and the spectrum feed's push
// while no spectrum is shown, which every block pays.
#include "audio/audio_buffer.h"
#include "audio/audio_capture_sink.h"
#include "audio/audio_input.h"
#include "audio/bands/band_sample_feed.h"
#include "core/app_identity.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cmath>
#include <numbers>

using namespace pelko;

namespace bench_audio_capture_detail {

constexpr CaptureInputFormat kMicrophone{48000, 2, CaptureInputFormat::SampleFormat::float32};

// A quiet 220 Hz tone in the microphone's format, one block long.
std::vector<float> microphoneBlock()
{
    std::vector<float> block(size_t(AudioCaptureSink::kTapFrames) * 2);
    for (size_t i = 0; i < block.size(); ++i)
        block[i] = 0.05f * float(std::sin(2.0 * std::numbers::pi * 220.0 * double(i / 2) / 48000.0));
    return block;
}

// A microphone that hands the sink the same block whenever the benchmark asks.
class BlockInput final : public AudioInput
{
public:
    CaptureInputFormat selectInput(const std::optional<QString> &) override { return kMicrophone; }
    std::expected<void, QString> start(int framesPerBlock, BlockHandler handler) override
    {
        m_frames = framesPerBlock;
        m_handler = std::move(handler);
        return {};
    }
    void stop() override { m_handler = nullptr; }
    void watchConfiguration(std::function<void()>) override {}
    void deliver() { m_handler(reinterpret_cast<const char *>(m_block.data()), m_frames); }

private:
    BlockHandler m_handler;
    std::vector<float> m_block = microphoneBlock();
    int m_frames = 0;
};

void tapBlock(benchmark::State &state, bool spectrumShown)
{
    LiveSpectrumFeed::shared().setEnabled(spectrumShown);
    QTemporaryDir folder;
    auto input = std::make_unique<BlockInput>();
    BlockInput *microphone = input.get();
    AudioCaptureSink sink(std::move(input));
    sink.onBuffer = [](const AudioBuffer &buffer) { benchmark::DoNotOptimize(buffer.samples().data()); };
    sink.onLevel = [](float level) { benchmark::DoNotOptimize(level); };
    if (!sink.openPart(folder.filePath(QStringLiteral("part-1.caf"))) || !sink.startEngine()) {
        state.SkipWithError("no part file");
        return;
    }
    std::vector<float> drained;
    for (auto _ : state) {
        microphone->deliver();
        // The display loop drains once per tick; keep the feed from sitting at its cap.
        if (spectrumShown)
            LiveSpectrumFeed::shared().drain(drained);
    }
    LiveSpectrumFeed::shared().setEnabled(false);
    state.counters["frames written"] = double(sink.framesWritten());
}

void feedPushDisabled(benchmark::State &state)
{
    LiveSpectrumFeed feed;
    const std::vector<float> block = microphoneBlock();
    for (auto _ : state)
        feed.push(reinterpret_cast<const char *>(block.data()), AudioCaptureSink::kTapFrames, kMicrophone);
}

} // namespace bench_audio_capture_detail

// The benchmark macros paste the function's name into identifiers, so it must be unqualified.
using bench_audio_capture_detail::feedPushDisabled;
using bench_audio_capture_detail::tapBlock;
BENCHMARK_CAPTURE(tapBlock, spectrum_hidden, false);
BENCHMARK_CAPTURE(tapBlock, spectrum_shown, true);
BENCHMARK(feedPushDisabled);

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    applyApplicationIdentity();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

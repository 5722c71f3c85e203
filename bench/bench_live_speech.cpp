// On-device live speech has two costs. The PocketSphinx engine decodes on a thread of its own and has to keep up
// with the microphone: measured here as its real-time factor (seconds of decoding per second of audio) on one
// core, for a 60 s recording of spoken sentences over quiet room noise, cut into requests of at most 50 s as the
// engine cuts it. The speech activity detector runs on the capture thread for every 4,096-frame buffer (256 ms at
// 16 kHz): measured with the WebRTC voice detector behind it, and without a classifier (loudness alone).
#include "audio/audio_buffer.h"
#include "audio/live_speech_activity_detector.h"
#include "audio/pocketsphinx_decoder.h"
#include "audio/speech_model.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cmath>
#include <cstring>

using namespace pelko;
using namespace Qt::Literals::StringLiterals;

namespace bench_live_speech_detail {

constexpr int kRate = PocketSphinxDecoder::kSampleRate;

bool run(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.start(program, arguments);
    return process.waitForFinished(120000) && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

// 60 s: a few spoken sentences with pauses, repeated, over white noise at about -60 dBFS; made by espeak-ng and
// sox. Empty when either is missing.
const std::vector<qint16> &recording()
{
    static const std::vector<qint16> samples = [] {
        const QTemporaryDir dir;
        const QString speech = dir.filePath(u"speech.wav"_s);
        const QString raw = dir.filePath(u"recording.raw"_s);
        const QStringList format{u"-r"_s, u"16000"_s, u"-c"_s, u"1"_s, u"-b"_s, u"16"_s, u"-e"_s, u"signed-integer"_s};
        const QString text = u"The meeting starts at nine. Please bring the quarterly figures and the new schedule. "
                             u"We will talk about the budget first, then about hiring."_s;
        if (!run(u"espeak-ng"_s, {u"-w"_s, speech, text}))
            return std::vector<qint16>();
        // The speech with two seconds of pause after it, repeated to fill a minute, mixed with the noise.
        if (!run(u"sox"_s, QStringList{u"-D"_s, u"-m"_s, u"|sox "_s + speech + u" -p rate 16000 pad 0 2 repeat 8 trim 0 60"_s,
                                      u"|sox -n -p synth 60 whitenoise vol 0.001 rate 16000"_s}
                               + format + QStringList{u"-t"_s, u"raw"_s, raw, u"trim"_s, u"0"_s, u"60"_s}))
            return std::vector<qint16>();
        QFile file(raw);
        if (!file.open(QIODevice::ReadOnly))
            return std::vector<qint16>();
        const QByteArray bytes = file.readAll();
        std::vector<qint16> made(size_t(bytes.size()) / sizeof(qint16));
        std::memcpy(made.data(), bytes.constData(), made.size() * sizeof(qint16));
        return made;
    }();
    return samples;
}

void pocketSphinxRealTimeFactor(benchmark::State &state)
{
    const std::vector<qint16> &audio = recording();
    const std::optional<SpeechModel> model = SpeechModel::choose(SpeechModel::installed(), u"en-US"_s);
    std::unique_ptr<PocketSphinxDecoder> decoder = model ? PocketSphinxDecoder::load(*model) : nullptr;
    if (audio.empty() || !decoder) {
        state.SkipWithError("needs espeak-ng, sox and the PocketSphinx English model");
        return;
    }
    const size_t request = size_t(50 * kRate);
    double decoded = 0.0;
    for (auto _ : state) {
        for (size_t begin = 0; begin < audio.size(); begin += request) {
            const size_t end = std::min(audio.size(), begin + request);
            decoder->startUtterance();
            // Buffers as the capture sink delivers them, with the provisional text read after each, as the engine does.
            for (size_t at = begin; at < end; at += 4096) {
                decoder->process(std::span(audio).subspan(at, std::min<size_t>(4096, end - at)));
                benchmark::DoNotOptimize(decoder->hypothesis());
            }
            benchmark::DoNotOptimize(decoder->endUtterance());
        }
        decoded += double(audio.size()) / kRate;
    }
    // Shown as seconds of decoding per second of audio.
    state.counters["real_time_factor"] = benchmark::Counter(decoded, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void analyzeBuffer(benchmark::State &state, bool withClassifier)
{
    const std::vector<qint16> &audio = recording();
    if (audio.size() < 4096) {
        state.SkipWithError("needs espeak-ng and sox");
        return;
    }
    const AudioBuffer buffer(std::vector<qint16>(audio.begin(), audio.begin() + 4096));
    LiveSpeechActivityDetector detector(
        withClassifier ? SpeechClassifierMaker() : SpeechClassifierMaker([] { return std::unique_ptr<SpeechClassifier>(); }));
    detector.setActive(true);
    for (auto _ : state)
        detector.feed(buffer);
}

} // namespace bench_live_speech_detail

// The benchmark macros paste the function's name into identifiers, so it must be unqualified.
using bench_live_speech_detail::analyzeBuffer;
using bench_live_speech_detail::pocketSphinxRealTimeFactor;
BENCHMARK(pocketSphinxRealTimeFactor)->Unit(benchmark::kSecond)->Iterations(2)->UseRealTime();
BENCHMARK_CAPTURE(analyzeBuffer, webrtc_classifier, true);
BENCHMARK_CAPTURE(analyzeBuffer, loudness_only, false);

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

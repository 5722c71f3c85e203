// File transcription has two costs a user waits for. Extracting the audio of a one-hour recording to M4A (decode,
// AAC encode, write) comes before any transcription starts on the device; in the cloud each ten-minute chunk is
// extracted before it is sent, the first before anything is. The on-device
// transcriber then decodes 55-second chunks with PocketSphinx: its real-time factor (seconds of work per second of
// audio, extraction and chunk exports included) on 111 s of spoken sentences.
#include "audio/on_device_transcriber.h"
#include "transcription/audio_extraction.h"

#include <QCoreApplication>
#include <QProcess>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <chrono>

using namespace pelko;
using namespace Qt::Literals::StringLiterals;

namespace bench_file_transcription_detail {

bool run(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.start(program, arguments);
    return process.waitForFinished(300000) && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

const QTemporaryDir &folder()
{
    static const QTemporaryDir dir;
    return dir;
}

// An hour of quiet noise with a tone, 16 kHz mono, made by sox; empty when sox is missing.
const QString &hourFile()
{
    static const QString path = [] {
        const QString made = folder().filePath(u"hour.wav"_s);
        return run(u"sox"_s, {u"-D"_s, u"-n"_s, u"-r"_s, u"16000"_s, u"-c"_s, u"1"_s, u"-b"_s, u"16"_s, made,
                              u"synth"_s, u"3600"_s, u"pinknoise"_s, u"vol"_s, u"0.05"_s})
            ? made
            : QString();
    }();
    return path;
}

// 111 s of spoken sentences with short pauses, made by espeak-ng and sox; empty when either is missing.
const QString &speechFile()
{
    static const QString path = [] {
        const QString speech = folder().filePath(u"speech.wav"_s);
        const QString made = folder().filePath(u"speech111.wav"_s);
        const QString text = u"The meeting starts at nine. Please bring the quarterly figures and the new schedule. "
                             u"We will talk about the budget first, then about hiring."_s;
        if (!run(u"espeak-ng"_s, {u"-w"_s, speech, text}))
            return QString();
        return run(u"sox"_s, {speech, u"-r"_s, u"16000"_s, made, u"pad"_s, u"0"_s, u"1"_s, u"repeat"_s, u"30"_s,
                              u"trim"_s, u"0"_s, u"111"_s})
            ? made
            : QString();
    }();
    return path;
}

void exportHourToM4a(benchmark::State &state)
{
    if (hourFile().isEmpty()) {
        state.SkipWithError("sox is needed to make the hour of audio");
        return;
    }
    for (auto _ : state) {
        const auto exported = AudioExtraction::exportAudioNow(hourFile(), std::nullopt);
        if (!exported) {
            state.SkipWithError("the export failed");
            return;
        }
        AudioExtraction::removeTemporaryFile(*exported);
    }
}

// Twenty minutes of quiet noise, 48 kHz stereo as a lecture recorder writes it (230 MB), made by sox; empty when
// sox is missing.
const QString &longStereoFile()
{
    static const QString path = [] {
        const QString made = folder().filePath(u"stereo.wav"_s);
        return run(u"sox"_s, {u"-D"_s, u"-n"_s, u"-r"_s, u"48000"_s, u"-c"_s, u"2"_s, u"-b"_s, u"16"_s, made,
                              u"synth"_s, u"1200"_s, u"pinknoise"_s, u"vol"_s, u"0.05"_s})
            ? made
            : QString();
    }();
    return path;
}

// One ten-minute chunk of the cloud route (the second, so that the reader seeks to it), as it is uploaded.
void cloudChunkOfALongFile(benchmark::State &state)
{
    if (longStereoFile().isEmpty()) {
        state.SkipWithError("sox is needed to make the long recording");
        return;
    }
    for (auto _ : state) {
        const auto exported = AudioExtraction::exportAudioNow(longStereoFile(), MediaTimeRange::fromSeconds(600, 600),
                                                              {}, AudioExtraction::Format::speech);
        if (!exported) {
            state.SkipWithError("the export failed");
            return;
        }
        AudioExtraction::removeTemporaryFile(*exported);
    }
}

void onDeviceRealTimeFactor(benchmark::State &state)
{
    if (speechFile().isEmpty()) {
        state.SkipWithError("espeak-ng and sox are needed to make the speech");
        return;
    }
    double audioSeconds = 0;
    for (auto _ : state) {
        OnDeviceTranscriber transcriber;
        const TranscriptionResult result = QCoro::waitFor(transcriber.transcribe(
            QUrl::fromLocalFile(speechFile()), SpeechLanguage::enUS, [](const QString &, double) {}));
        if (!result.value) {
            state.SkipWithError("the transcription failed");
            return;
        }
        audioSeconds += 111;
    }
    state.counters["real_time_factor"] =
        benchmark::Counter(audioSeconds, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

} // namespace bench_file_transcription_detail

BENCHMARK(bench_file_transcription_detail::exportHourToM4a)->Unit(benchmark::kSecond)->Iterations(2)->UseRealTime();
BENCHMARK(bench_file_transcription_detail::cloudChunkOfALongFile)->Unit(benchmark::kSecond)->Iterations(2)->UseRealTime();
BENCHMARK(bench_file_transcription_detail::onDeviceRealTimeFactor)
    ->Unit(benchmark::kSecond)
    ->Iterations(2)
    ->UseRealTime();

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

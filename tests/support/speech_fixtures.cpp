/*
 * Makes test audio by running espeak-ng, sox and ffmpeg on files in temporary folders and reading
 * the result back as raw 16-bit samples. spokenTrack() builds on the single-sentence maker: it
 * finds where each clip is audible, works out the offsets from that, and mixes the clips into one
 * silent track. A failed tool ends the maker with an empty optional, which callers have to check.
 */
#include "support/speech_fixtures.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <cmath>
#include <cstring>

using namespace Qt::Literals::StringLiterals;

namespace pelko::test {

namespace speech_fixtures_detail {

bool run(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.start(program, arguments);
    // A program that cannot be started, runs past 60 seconds, crashes or returns a non-zero code
    // counts as failed.
    return process.waitForFinished(60000) && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

const QStringList &captureFormat()
{
    // These describe sox's output, so they must stand directly before the output file's name. The
    // rate has to agree with AudioBuffer::kCaptureSampleRate, which turns sample positions into
    // seconds here.
    static const QStringList format{u"-r"_s, u"16000"_s, u"-c"_s, u"1"_s, u"-b"_s, u"16"_s,
                                    u"-e"_s, u"signed-integer"_s, u"-t"_s, u"raw"_s};
    return format;
}

std::optional<std::vector<qint16>> readRaw(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray bytes = file.readAll();
    // The division drops an odd trailing byte: 5 bytes give 2 samples, and the copy below takes 4
    // bytes.
    std::vector<qint16> samples(size_t(bytes.size()) / sizeof(qint16));
    std::memcpy(samples.data(), bytes.constData(), samples.size() * sizeof(qint16));
    return samples;
}

// Seconds into the clip where its first and last audible sound lie (espeak-ng leaves a little quiet at both ends).
SpokenTrack::Sentence soundOf(const std::vector<qint16> &clip)
{
    const auto loud = [](qint16 sample) { return std::abs(sample) > 300; };
    const auto first = std::find_if(clip.begin(), clip.end(), loud);
    const auto last = std::find_if(clip.rbegin(), clip.rend(), loud);
    const double rate = AudioBuffer::kCaptureSampleRate;
    // At 16000 samples a second, a clip that is loud from sample 1600 through 14399 gives 0.1 and
    // 0.9, as the end is the position just after the last loud sample.
    return {double(first - clip.begin()) / rate, double(clip.rend() - last) / rate};
}

} // namespace speech_fixtures_detail

std::optional<std::vector<qint16>> spokenSentence(const QString &sentence)
{
    const QTemporaryDir dir;
    const QString wave = dir.filePath(u"speech.wav"_s);
    const QString raw = dir.filePath(u"speech.raw"_s);
    if (!speech_fixtures_detail::run(u"espeak-ng"_s, {u"-w"_s, wave, sentence}))
        return std::nullopt;
    // Dithered repeatably: by default sox seeds the dither of a conversion to 16 bits anew each run, so the
    // recogniser heard slightly different samples, and now and then other words, each time a sentence was made.
    if (!speech_fixtures_detail::run(u"sox"_s,
                                     QStringList{u"-R"_s, wave} + speech_fixtures_detail::captureFormat() << raw))
        return std::nullopt;
    return speech_fixtures_detail::readRaw(raw);
}

std::optional<std::vector<qint16>> soxSamples(const QStringList &effects)
{
    const QTemporaryDir dir;
    const QString raw = dir.filePath(u"sound.raw"_s);
    // With -D sox adds no dither, so silence stays exact zeros; -n stands for the absent input
    // file. Effects have to follow the output's name.
    if (!speech_fixtures_detail::run(u"sox"_s, QStringList{u"-D"_s, u"-n"_s} + speech_fixtures_detail::captureFormat()
                                                   << raw << effects))
        return std::nullopt;
    return speech_fixtures_detail::readRaw(raw);
}

std::optional<std::vector<qint16>> toneAtLevel(double seconds, double dbfs)
{
    // A square wave's RMS equals its peak, so the volume factor sets the level directly: -20 dBFS
    // gives 0.1. Fixed notation with 8 decimals keeps small factors free of exponents.
    return soxSamples({u"synth"_s, QString::number(seconds), u"square"_s, u"440"_s, u"vol"_s,
                       QString::number(std::pow(10.0, dbfs / 20.0), 'f', 8)});
}

std::optional<SpokenTrack> spokenTrack(const QStringList &sentences, double pause, double trailing)
{
    constexpr double leadIn = 0.5;
    SpokenTrack track;
    std::vector<std::pair<std::vector<qint16>, double>> clips;
    // Subtracting the pause here cancels the one added for the first sentence, whose sound thus
    // starts at 0.5 seconds.
    double soundEnd = leadIn - pause;
    for (const QString &sentence : sentences) {
        std::optional<std::vector<qint16>> clip = spokenSentence(sentence);
        if (!clip)
            return std::nullopt;
        const SpokenTrack::Sentence sound = speech_fixtures_detail::soundOf(*clip);
        // Places the sound, not the clip. With a pause of 1 and clips audible from 0.1 to 0.9, the
        // first clip goes to 0.4 and sounds until 1.3; the second goes to 2.2 and sounds from 2.3.
        // A clip with more leading quiet than there is room for starts at 0.
        const double at = std::max(0.0, soundEnd + pause - sound.start);
        track.sentences.push_back({at + sound.start, at + sound.end});
        soundEnd = at + sound.end;
        clips.emplace_back(std::move(*clip), at);
    }
    // The length is known only once all clips are placed, which is why they were kept until now.
    // It counts from the last audible sound, so quiet at the end of the last clip may be cut off.
    track.samples.assign(size_t((soundEnd + trailing) * AudioBuffer::kCaptureSampleRate), 0);
    for (const auto &[clip, from] : clips)
        mixIn(track.samples, clip, from);
    return track;
}

bool writeSamples(const QString &path, const std::vector<qint16> &samples, const QStringList &arguments)
{
    const QTemporaryDir dir;
    const QString raw = dir.filePath(u"samples.raw"_s);
    QFile file(raw);
    const qint64 size = qint64(samples.size() * sizeof(qint16));
    if (!file.open(QIODevice::WriteOnly) || file.write(reinterpret_cast<const char *>(samples.data()), size) != size)
        return false;
    // Closing flushes the buffered samples, so ffmpeg finds the whole file.
    file.close();
    // Raw samples carry no header, so format, rate and channels must be given before -i.
    const QStringList input{u"-y"_s,  u"-loglevel"_s, u"error"_s, u"-f"_s, u"s16le"_s, u"-ar"_s,
                            u"16000"_s, u"-ac"_s,     u"1"_s,     u"-i"_s, raw};
    return speech_fixtures_detail::run(u"ffmpeg"_s, input + arguments << path);
}

std::vector<AudioBuffer> inBuffers(const std::vector<qint16> &samples, qsizetype frames)
{
    std::vector<AudioBuffer> buffers;
    // The step must be above zero for the loop to advance. Ten samples in blocks of 4 give buffers
    // of 4, 4 and 2; no samples give no buffers.
    for (size_t at = 0; at < samples.size(); at += size_t(frames)) {
        const size_t end = std::min(samples.size(), at + size_t(frames));
        buffers.emplace_back(std::vector<qint16>(samples.begin() + qsizetype(at), samples.begin() + qsizetype(end)));
    }
    return buffers;
}

void mixIn(std::vector<qint16> &track, const std::vector<qint16> &clip, double seconds)
{
    const size_t from = size_t(seconds * AudioBuffer::kCaptureSampleRate);
    // Whatever reaches past the track's end is dropped, so the track never grows. The sum is made
    // in int and clamped: 30000 plus 10000 becomes 32767 instead of wrapping round.
    for (size_t i = 0; i < clip.size() && from + i < track.size(); ++i)
        track[from + i] = qint16(std::clamp(int(track[from + i]) + int(clip[i]), -32768, 32767));
}

} // namespace pelko::test

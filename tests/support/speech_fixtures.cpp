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
    return process.waitForFinished(60000) && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

const QStringList &captureFormat()
{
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
    std::vector<qint16> samples(size_t(bytes.size()) / sizeof(qint16));
    std::memcpy(samples.data(), bytes.constData(), samples.size() * sizeof(qint16));
    return samples;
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
    if (!speech_fixtures_detail::run(u"sox"_s, QStringList{u"-D"_s, u"-n"_s} + speech_fixtures_detail::captureFormat()
                                                   << raw << effects))
        return std::nullopt;
    return speech_fixtures_detail::readRaw(raw);
}

std::optional<std::vector<qint16>> toneAtLevel(double seconds, double dbfs)
{
    return soxSamples({u"synth"_s, QString::number(seconds), u"square"_s, u"440"_s, u"vol"_s,
                       QString::number(std::pow(10.0, dbfs / 20.0), 'f', 8)});
}

std::vector<AudioBuffer> inBuffers(const std::vector<qint16> &samples, qsizetype frames)
{
    std::vector<AudioBuffer> buffers;
    for (size_t at = 0; at < samples.size(); at += size_t(frames)) {
        const size_t end = std::min(samples.size(), at + size_t(frames));
        buffers.emplace_back(std::vector<qint16>(samples.begin() + qsizetype(at), samples.begin() + qsizetype(end)));
    }
    return buffers;
}

void mixIn(std::vector<qint16> &track, const std::vector<qint16> &clip, double seconds)
{
    const size_t from = size_t(seconds * AudioBuffer::kCaptureSampleRate);
    for (size_t i = 0; i < clip.size() && from + i < track.size(); ++i)
        track[from + i] = qint16(std::clamp(int(track[from + i]) + int(clip[i]), -32768, 32767));
}

} // namespace pelko::test

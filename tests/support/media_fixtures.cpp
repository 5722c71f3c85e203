/*
 * Builds test media by running command-line tools one after another; a maker gives up at the first
 * tool that fails. The sound makers keep their intermediate files in a temporary folder that
 * vanishes when they return, and bring the pieces to one shared WAV format before sox joins or
 * mixes them, since it needs equal rates for that.
 */
#include "support/media_fixtures.h"

#include <QDir>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

using namespace Qt::Literals::StringLiterals;

namespace pelko::test {

namespace media_fixtures_detail {

// sox applies format options to the file name that follows them, so callers put these directly
// before an output file, which makes sox convert to 16 kHz, mono, 16 bit.
QStringList wavFormat()
{
    return {u"-r"_s, u"16000"_s, u"-c"_s, u"1"_s, u"-b"_s, u"16"_s};
}

} // namespace media_fixtures_detail

bool runTool(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.start(program, arguments);
    // waitForFinished is false when the program cannot start or runs past 5 minutes (300000 ms);
    // the exit code means something only after a normal exit, so that is checked first.
    return process.waitForFinished(300000) && process.exitStatus() == QProcess::NormalExit
        && process.exitCode() == 0;
}

bool mediaToolsAvailable()
{
    for (const QString &tool : {u"sox"_s, u"espeak-ng"_s, u"ffmpeg"_s}) {
        if (QStandardPaths::findExecutable(tool).isEmpty())
            return false;
    }
    return true;
}

bool writeSpeechWav(const QString &path, double seconds, const QStringList &sentences)
{
    const QTemporaryDir dir;
    QStringList parts;
    for (qsizetype i = 0; i < sentences.size(); ++i) {
        const QString wave = dir.filePath(u"s%1.wav"_s.arg(i));
        const QString part = dir.filePath(u"p%1.wav"_s.arg(i));
        if (!runTool(u"espeak-ng"_s, {u"-w"_s, wave, sentences.at(i)}))
            return false;
        // Half a second of pause after each sentence, as a speaker would leave.
        if (!runTool(u"sox"_s, QStringList{wave} + media_fixtures_detail::wavFormat()
                                   << part << u"pad"_s << u"0"_s << u"0.5"_s))
            return false;
        parts.append(part);
    }
    // Several inputs with no combining option are joined end to end. The last call plays this file
    // at most 201 times (once plus 200 repeats), so a 2.5 s file covers lengths up to 502.5 s.
    const QString once = dir.filePath(u"once.wav"_s);
    if (!runTool(u"sox"_s, parts + QStringList{once}))
        return false;
    // Repeated often enough to fill the length, then cut to it.
    return runTool(u"sox"_s, {once, path, u"repeat"_s, u"200"_s, u"trim"_s, u"0"_s, QString::number(seconds)});
}

bool writeSilenceWithSpeech(const QString &path, double seconds, const QString &sentence, const QList<double> &at)
{
    const QTemporaryDir dir;
    const QString wave = dir.filePath(u"speech.wav"_s);
    const QString speech = dir.filePath(u"speech16.wav"_s);
    if (!runTool(u"espeak-ng"_s, {u"-w"_s, wave, sentence})
        || !runTool(u"sox"_s, QStringList{wave} + media_fixtures_detail::wavFormat() << speech))
        return false;
    QStringList inputs;
    const QString silence = dir.filePath(u"silence.wav"_s);
    // The null input -n is endless silence, so trim decides the length.
    if (!runTool(u"sox"_s, QStringList{u"-n"_s} + media_fixtures_detail::wavFormat()
                               << silence << u"trim"_s << u"0"_s << QString::number(seconds)))
        return false;
    inputs << silence;
    for (qsizetype i = 0; i < at.size(); ++i) {
        const QString placed = dir.filePath(u"at%1.wav"_s.arg(i));
        // Padding in front delays the speech: 12.5 in `at` puts 12.5 s of silence before it.
        if (!runTool(u"sox"_s, {speech, placed, u"pad"_s, QString::number(at.at(i)), u"0"_s}))
            return false;
        inputs << placed;
    }
    // Mixing does not lower the level (-v 1 each), and the silence sets the length.
    QStringList arguments;
    arguments << u"-m"_s;
    for (qsizetype i = 0; i < inputs.size(); ++i)
        arguments << u"-v"_s << u"1"_s << inputs.at(i);
    // A sentence starting near the end would lengthen the mix: 3 s of speech at 29 in a 30 s file
    // gives 32 s, cut back to 30 here.
    arguments << path << u"trim"_s << u"0"_s << QString::number(seconds);
    return runTool(u"sox"_s, arguments);
}

bool writeToneSteps(const QString &path, const QList<int> &frequencies, double secondsEach)
{
    const QTemporaryDir dir;
    QStringList parts;
    for (qsizetype i = 0; i < frequencies.size(); ++i) {
        const QString part = dir.filePath(u"t%1.wav"_s.arg(i));
        if (!runTool(u"sox"_s, QStringList{u"-n"_s} + media_fixtures_detail::wavFormat()
                                   << part << u"synth"_s << QString::number(secondsEach) << u"sine"_s
                                   << QString::number(frequencies.at(i)) << u"vol"_s << u"0.5"_s))
            return false;
        parts.append(part);
    }
    return runTool(u"sox"_s, parts + QStringList{path});
}

bool writeVideo(const QString &path, double seconds, const QString &audioPath)
{
    QStringList arguments{u"-y"_s, u"-loglevel"_s, u"error"_s, u"-f"_s, u"lavfi"_s, u"-i"_s,
                          u"testsrc=size=160x120:rate=10:duration=%1"_s.arg(seconds)};
    // -shortest ends the file with the shorter stream: 5 s of sound under a 10 s picture gives
    // about 5 s.
    if (!audioPath.isEmpty())
        arguments << u"-i"_s << audioPath << u"-c:a"_s << u"aac"_s << u"-shortest"_s;
    arguments << u"-c:v"_s << u"mpeg4"_s << path;
    return runTool(u"ffmpeg"_s, arguments);
}

} // namespace pelko::test

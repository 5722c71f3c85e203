#pragma once
// Media files made on the spot with sox, espeak-ng and the ffmpeg program: speech of a given length, long
// stretches of silence with a few sentences, tones, and MP4 videos with or without sound. Each maker returns
// false when a tool is missing or fails, so a test can skip.
#include <QString>
#include <QStringList>

namespace pelko::test {

// Whether sox, espeak-ng and ffmpeg are all installed.
bool mediaToolsAvailable();
// A 16 kHz mono WAV of `seconds` seconds: the sentences spoken one after another, repeated until the length is
// filled, then cut to it exactly.
bool writeSpeechWav(const QString &path, double seconds, const QStringList &sentences);
// A 16 kHz mono WAV of `seconds` seconds of silence with `sentence` spoken at each of `at` (seconds).
bool writeSilenceWithSpeech(const QString &path, double seconds, const QString &sentence, const QList<double> &at);
// A 16 kHz mono WAV: one sine tone per entry of `frequencies`, each `secondsEach` long, one after the other.
bool writeToneSteps(const QString &path, const QList<int> &frequencies, double secondsEach);
// An MP4 of `seconds` seconds of a test picture, with the audio of `audioPath` as its sound when that is given.
bool writeVideo(const QString &path, double seconds, const QString &audioPath = {});
// Runs a program; true when it ends normally with exit code 0.
bool runTool(const QString &program, const QStringList &arguments);

} // namespace pelko::test

#pragma once
// Test audio in the capture format (16 kHz, 16-bit, mono), made on the spot: speech by espeak-ng converted with
// sox, and silence, noise and tones by sox. Each maker gives nothing when the tool is missing or fails.
#include "audio/audio_buffer.h"

#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

namespace pelko::test {

// The sentence spoken by espeak-ng.
std::optional<std::vector<qint16>> spokenSentence(const QString &sentence);
// What sox makes from no input with `effects`, e.g. {"synth", "2", "sine", "440", "vol", "0.01"}.
std::optional<std::vector<qint16>> soxSamples(const QStringList &effects);
// `seconds` of a square wave at about `dbfs` RMS level.
std::optional<std::vector<qint16>> toneAtLevel(double seconds, double dbfs);

// Sentences spoken one after another, the sound of each `pause` seconds after the sound of the one before, after
// half a second of quiet and followed by `trailing` seconds of it; with the seconds where each sentence sounds.
struct SpokenTrack {
    struct Sentence {
        double start = 0;
        double end = 0;
    };
    std::vector<qint16> samples;
    std::vector<Sentence> sentences;
};
std::optional<SpokenTrack> spokenTrack(const QStringList &sentences, double pause, double trailing);
// The samples as a sound file made by ffmpeg from them, with its further `arguments` (format, rate, channels,
// codec) before the file's name.
bool writeSamples(const QString &path, const std::vector<qint16> &samples, const QStringList &arguments);

// The samples in buffers of `frames` frames (the last one may be shorter).
std::vector<AudioBuffer> inBuffers(const std::vector<qint16> &samples, qsizetype frames);
// `clip` mixed into `track` from `seconds` on.
void mixIn(std::vector<qint16> &track, const std::vector<qint16> &clip, double seconds);

} // namespace pelko::test

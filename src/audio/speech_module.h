#pragma once
// The interface of the speech module: the on-device recogniser (PocketSphinx) and the voice activity detector
// (WebRTC audio processing). Loaded on first use through loadModule<SpeechModule>() (core/module_loader.h); the
// module is built from audio/speech_module/.
#include <QList>
#include <QString>
#include <QtGlobal>
#include <memory>
#include <optional>
#include <span>

namespace pelko {

// One recogniser with its model loaded; one thread owns it.
class SpeechRecognizer
{
public:
    struct Word {
        QString text;
        int firstFrame = 0;
        // The frame after the word's last one.
        int endFrame = 0;
        // How sure the recogniser is of the word, 0…1 (its posterior probability).
        double probability = 0;
    };

    struct Final {
        QString text;
        // The recognised words in order, without silences and noises.
        QList<Word> words;
        // The first frame of the first word and the frame after the last word; none without words.
        std::optional<int> firstFrame;
        std::optional<int> endFrame;
    };

    virtual ~SpeechRecognizer() = default;
    virtual bool startUtterance() = 0;
    virtual bool process(std::span<const qint16> samples) = 0;
    // Seconds since speech stopped in this utterance, as the recogniser's voice-activity detector hears it; 0
    // before any speech and while speech goes on.
    virtual double pauseAfterSpeech() const = 0;
    virtual QString hypothesis() const = 0;
    virtual std::optional<Final> endUtterance() = 0;
};

// Judges 10 ms frames of 16 kHz mono audio.
class VoiceDetector
{
public:
    static constexpr int kSampleRate = 16000;
    static constexpr qsizetype kFrameSamples = kSampleRate / 100;

    virtual ~VoiceDetector() = default;
    // Whether the frame of kFrameSamples samples holds voice; nothing when the detector failed on it. The frame may be
    // changed in place.
    virtual std::optional<bool> hasVoice(float *frame) = 0;
};

class SpeechModule
{
public:
    static constexpr const char *kModuleName = "speech";

    virtual ~SpeechModule() = default;
    // None when the model cannot be loaded.
    virtual std::unique_ptr<SpeechRecognizer> loadRecognizer(const QString &acousticModel, const QString &languageModel,
                                                             const QString &dictionary) = 0;
    // None when the detector cannot be set up.
    virtual std::unique_ptr<VoiceDetector> makeVoiceDetector() = 0;
};

} // namespace pelko

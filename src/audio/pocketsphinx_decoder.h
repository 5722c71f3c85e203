#pragma once
// One PocketSphinx decoder with its model loaded: utterances are decoded one after another, partial hypotheses
// can be read while audio goes in, and the end of an utterance gives its text with the frames its words span.
// PocketSphinx's voice-activity detector listens alongside and tells how long speech has been over.
// Not thread-safe: one thread owns a decoder. PocketSphinx itself is in the speech module, loaded with the first
// decoder.
#include "audio/speech_module.h"

#include <QString>
#include <QtGlobal>
#include <memory>
#include <optional>
#include <span>

namespace pelko {

struct SpeechModel;

class PocketSphinxDecoder
{
public:
    // The decoder's feature frames: 100 a second of audio.
    static constexpr int kFramesPerSecond = 100;
    // The sample rate the models are trained on; audio goes in as 16-bit mono at this rate.
    static constexpr int kSampleRate = 16000;

    using Word = SpeechRecognizer::Word;
    using Final = SpeechRecognizer::Final;

    // None when the model cannot be loaded or the speech module is missing.
    static std::unique_ptr<PocketSphinxDecoder> load(const SpeechModel &model);
    ~PocketSphinxDecoder();
    PocketSphinxDecoder(const PocketSphinxDecoder &) = delete;
    PocketSphinxDecoder &operator=(const PocketSphinxDecoder &) = delete;

    // Frames of the utterance's words count from its start.
    bool startUtterance() { return m_recognizer->startUtterance(); }
    bool process(std::span<const qint16> samples) { return m_recognizer->process(samples); }
    // Seconds since speech stopped in this utterance, as the voice-activity detector hears it; 0 before any
    // speech and while speech goes on.
    double pauseAfterSpeech() const { return m_recognizer->pauseAfterSpeech(); }
    // The best hypothesis of the utterance so far; empty when there is none yet.
    QString hypothesis() const { return m_recognizer->hypothesis(); }
    // Ends the utterance; none when the decoder failed.
    std::optional<Final> endUtterance() { return m_recognizer->endUtterance(); }

private:
    explicit PocketSphinxDecoder(std::unique_ptr<SpeechRecognizer> recognizer);
    std::unique_ptr<SpeechRecognizer> m_recognizer;
};

} // namespace pelko

#pragma once
// One PocketSphinx decoder with its model loaded: utterances are decoded one after another, partial hypotheses
// can be read while audio goes in, and the end of an utterance gives its text with the frames its words span.
// PocketSphinx's voice-activity detector listens alongside and tells how long speech has been over.
// Not thread-safe: one thread owns a decoder. The PocketSphinx headers stay inside the .cpp, since their
// include folders hold headers named like the C library's.
#include <QList>
#include <QString>
#include <QtGlobal>
#include <memory>
#include <optional>
#include <span>

struct ps_decoder_s;
struct cmd_ln_s;

namespace pelko {

struct SpeechModel;

namespace pocketsphinx_decoder_detail {
class VoiceActivity;
}

class PocketSphinxDecoder
{
public:
    // The decoder's feature frames: 100 a second of audio.
    static constexpr int kFramesPerSecond = 100;
    // The sample rate the models are trained on; audio goes in as 16-bit mono at this rate.
    static constexpr int kSampleRate = 16000;

    struct Word {
        QString text;
        int firstFrame = 0;
        // The frame after the word's last one.
        int endFrame = 0;
        // How sure the decoder is of the word, 0…1 (its posterior probability).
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

    // None when the model cannot be loaded.
    static std::unique_ptr<PocketSphinxDecoder> load(const SpeechModel &model);
    ~PocketSphinxDecoder();
    PocketSphinxDecoder(const PocketSphinxDecoder &) = delete;
    PocketSphinxDecoder &operator=(const PocketSphinxDecoder &) = delete;

    // Frames of the utterance's words count from its start.
    bool startUtterance();
    bool process(std::span<const qint16> samples);
    // Seconds since speech stopped in this utterance, as the voice-activity detector hears it; 0 before any
    // speech and while speech goes on.
    double pauseAfterSpeech() const;
    // The best hypothesis of the utterance so far; empty when there is none yet.
    QString hypothesis() const;
    // Ends the utterance; none when the decoder failed.
    std::optional<Final> endUtterance();

private:
    PocketSphinxDecoder(cmd_ln_s *config, ps_decoder_s *decoder,
                        std::unique_ptr<pocketsphinx_decoder_detail::VoiceActivity> voiceActivity);
    cmd_ln_s *m_config;
    ps_decoder_s *m_decoder;
    std::unique_ptr<pocketsphinx_decoder_detail::VoiceActivity> m_voiceActivity;
};

} // namespace pelko

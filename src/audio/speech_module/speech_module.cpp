// The speech module: everything that calls PocketSphinx and the WebRTC voice activity detector, built as a module of
// its own (see core/module_loader.h). Their include folders hold headers named like the C library's (err.h), so they
// reach only this file.
#include "audio/speech_module.h"

#include <pocketsphinx.h>
#include <webrtc/modules/audio_processing/include/audio_processing.h>

namespace pelko::speech_module_detail {

// Silence, sentence marks and noises ("<sil>", "<s>", "[NOISE]", "++UM++") carry no text and no word times.
bool isFiller(const char *word)
{
    return word == nullptr || word[0] == '<' || word[0] == '[' || word[0] == '+';
}

// Alternative pronunciations are listed as "read(2)"; the text is the word before the mark.
QString baseWord(const char *word)
{
    const QString text = QString::fromUtf8(word);
    const qsizetype mark = text.indexOf(u'(');
    return mark > 0 && text.endsWith(u')') ? text.left(mark) : text;
}

class Recognizer final : public SpeechRecognizer
{
public:
    Recognizer(cmd_ln_t *config, ps_decoder_t *decoder) : m_config(config), m_decoder(decoder) {}
    ~Recognizer() override
    {
        ps_free(m_decoder);
        cmd_ln_free_r(m_config);
    }

    bool startUtterance() override
    {
        // Word times are counted from the start of the decoder's stream, so each utterance opens a stream of its own.
        return ps_start_stream(m_decoder) >= 0 && ps_start_utt(m_decoder) >= 0;
    }

    bool process(std::span<const qint16> samples) override
    {
        if (samples.empty())
            return true;
        return ps_process_raw(m_decoder, samples.data(), samples.size(), FALSE, FALSE) >= 0;
    }

    QString hypothesis() const override
    {
        int32 score = 0;
        const char *text = ps_get_hyp(m_decoder, &score);
        return text ? QString::fromUtf8(text).trimmed() : QString();
    }

    std::optional<Final> endUtterance() override
    {
        if (ps_end_utt(m_decoder) < 0)
            return std::nullopt;
        Final final;
        final.text = hypothesis();
        // Fills in the words' posterior probabilities; without it every word reads as certain.
        ps_get_prob(m_decoder);
        logmath_t *logmath = ps_get_logmath(m_decoder);
        for (ps_seg_t *segment = ps_seg_iter(m_decoder); segment; segment = ps_seg_next(segment)) {
            if (isFiller(ps_seg_word(segment)))
                continue;
            int first = 0;
            int last = 0;
            ps_seg_frames(segment, &first, &last);
            if (!final.firstFrame)
                final.firstFrame = first;
            // The last frame is the word's own, so the word ends one frame later.
            final.endFrame = last + 1;
            int32 acoustic = 0;
            int32 language = 0;
            int32 backoff = 0;
            const int32 posterior = ps_seg_prob(segment, &acoustic, &language, &backoff);
            final.words.append({baseWord(ps_seg_word(segment)), first, last + 1, logmath_exp(logmath, posterior)});
        }
        return final;
    }

private:
    cmd_ln_t *m_config;
    ps_decoder_t *m_decoder;
};

class Detector final : public VoiceDetector
{
public:
    explicit Detector(std::unique_ptr<webrtc::AudioProcessing> processing) : m_processing(std::move(processing)) {}

    std::optional<bool> hasVoice(float *frame) override
    {
        const webrtc::StreamConfig config(kSampleRate, 1, false);
        const float *source = frame;
        if (m_processing->ProcessStream(&source, config, config, &frame) != webrtc::AudioProcessing::kNoError)
            return std::nullopt;
        return m_processing->voice_detection()->stream_has_voice();
    }

private:
    std::unique_ptr<webrtc::AudioProcessing> m_processing;
};

class Module final : public SpeechModule
{
public:
    std::unique_ptr<SpeechRecognizer> loadRecognizer(const QString &acousticModel, const QString &languageModel,
                                                     const QString &dictionary) override
    {
        const QByteArray acoustic = acousticModel.toLocal8Bit();
        const QByteArray language = languageModel.toLocal8Bit();
        const QByteArray words = dictionary.toLocal8Bit();
        // The decoder logs every step of loading and decoding to stderr unless told where else to write. Its own
        // silence removal is off: it drops frames before the search, and word times then no longer match the audio.
        cmd_ln_t *config = cmd_ln_init(nullptr, ps_args(), TRUE, "-hmm", acoustic.constData(), "-lm",
                                       language.constData(), "-dict", words.constData(), "-logfn", "/dev/null",
                                       "-remove_silence", "no", nullptr);
        if (!config)
            return nullptr;
        ps_decoder_t *decoder = ps_init(config);
        if (!decoder) {
            cmd_ln_free_r(config);
            return nullptr;
        }
        return std::make_unique<Recognizer>(config, decoder);
    }

    std::unique_ptr<VoiceDetector> makeVoiceDetector() override
    {
        std::unique_ptr<webrtc::AudioProcessing> processing(webrtc::AudioProcessing::Create());
        if (!processing || processing->voice_detection()->Enable(true) != webrtc::AudioProcessing::kNoError)
            return nullptr;
        return std::make_unique<Detector>(std::move(processing));
    }
};

} // namespace pelko::speech_module_detail

extern "C" Q_DECL_EXPORT void *pelko_module()
{
    static pelko::speech_module_detail::Module module;
    return static_cast<pelko::SpeechModule *>(&module);
}

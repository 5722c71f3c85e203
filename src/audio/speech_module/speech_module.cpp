// The speech module: everything that calls PocketSphinx and the WebRTC voice activity detector, built as a module of
// its own (see core/module_loader.h). Their include folders hold headers named like the C library's (err.h), so they
// reach only this file.
#include "audio/speech_module.h"

#include <pocketsphinx.h>
#include <sphinxbase/ckd_alloc.h>
#include <sphinxbase/fe.h>
#include <webrtc/modules/audio_processing/include/audio_processing.h>

#include <algorithm>
#include <string>
#include <unordered_map>
#include <vector>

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

// One hypothesised instance of a word in the decoder's lattice: the frames it spans, both inclusive, and its
// posterior probability.
struct LatticeWord {
    int firstFrame = 0;
    int lastFrame = 0;
    double posterior = 0;
};

// How sure the recogniser is of a word it wrote over `firstFrame`…`lastFrame` (inclusive): the highest share, over
// the word's frames, of the lattice's paths that pass through this same word at that frame. The lattice holds a word
// many times with slightly different boundaries, and a path takes only one of them, so the posterior of the one
// instance on the best path counts a fraction of the paths that agree on the word; summed at a frame, those
// instances say how many paths heard it there.
double wordConfidence(const std::vector<LatticeWord> &instances, int firstFrame, int lastFrame, double own)
{
    double best = own;
    for (int frame = firstFrame; frame <= lastFrame; ++frame) {
        double share = 0;
        for (const LatticeWord &instance : instances) {
            if (instance.firstFrame <= frame && frame <= instance.lastFrame)
                share += instance.posterior;
        }
        best = std::max(best, share);
    }
    return std::clamp(best, 0.0, 1.0);
}

constexpr int kSampleRate = 16000;
constexpr int kFramesPerSecond = 100;

// PocketSphinx's voice-activity detector, on a front end of its own: the decoder's front end runs without it,
// since the detector drops the frames it takes for silence and word times would then no longer match the audio.
// The front end's stream runs on across utterances, so its estimate of the background noise is kept.
class VoiceActivity
{
public:
    static std::unique_ptr<VoiceActivity> make()
    {
        const QByteArray hangover = QByteArray::number(hangoverFrames);
        cmd_ln_t *config = cmd_ln_init(nullptr, fe_get_args(), TRUE, "-samprate", "16000", "-remove_silence",
                                       "yes", "-vad_postspeech", hangover.constData(), nullptr);
        if (!config)
            return nullptr;
        // The front end takes the configuration over, also when it fails.
        fe_t *frontEnd = fe_init_auto_r(config);
        if (!frontEnd)
            return nullptr;
        fe_start_stream(frontEnd);
        if (fe_start_utt(frontEnd) < 0) {
            fe_free(frontEnd);
            return nullptr;
        }
        auto frames = static_cast<mfcc_t **>(ckd_calloc_2d(frameCapacity, fe_get_output_size(frontEnd),
                                                           sizeof(mfcc_t)));
        return std::unique_ptr<VoiceActivity>(new VoiceActivity(frontEnd, frames));
    }

    ~VoiceActivity()
    {
        ckd_free_2d(m_frames);
        fe_free(m_frontEnd);
    }

    void restart()
    {
        m_heardSpeech = false;
        m_quietSamples = 0;
    }

    // One frame shift at a time, so the detector's state is read after every frame.
    void feed(std::span<const qint16> samples)
    {
        while (!samples.empty()) {
            const size_t step = std::min<size_t>(samples.size(), frameShift);
            const int16 *data = samples.data();
            size_t left = step;
            int32 frames = frameCapacity;
            if (fe_process_frames(m_frontEnd, &data, &left, m_frames, &frames, nullptr) < 0 || left == step)
                return;
            const size_t taken = step - left;
            samples = samples.subspan(taken);
            if (fe_get_vad_state(m_frontEnd)) {
                m_heardSpeech = true;
                m_quietSamples = 0;
            } else if (m_heardSpeech) {
                m_quietSamples += taken;
            }
        }
    }

    double pauseAfterSpeech() const
    {
        if (!m_heardSpeech || m_quietSamples == 0)
            return 0.0;
        // The detector calls speech over only after its hangover of quiet frames.
        return double(m_quietSamples) / kSampleRate
               + double(hangoverFrames) / kFramesPerSecond;
    }

private:
    // Short gaps between words stay speech; the pauses that matter to callers are many times longer.
    static constexpr int hangoverFrames = 20;
    static constexpr size_t frameShift = kSampleRate / kFramesPerSecond;
    // Room for the frames the detector holds back before speech and lets out at once when speech begins.
    static constexpr int frameCapacity = 64;

    VoiceActivity(fe_t *frontEnd, mfcc_t **frames) : m_frontEnd(frontEnd), m_frames(frames) {}

    fe_t *m_frontEnd;
    mfcc_t **m_frames;
    bool m_heardSpeech = false;
    size_t m_quietSamples = 0;
};

class Recognizer final : public SpeechRecognizer
{
public:
    Recognizer(cmd_ln_t *config, ps_decoder_t *decoder, std::unique_ptr<VoiceActivity> voiceActivity)
        : m_config(config), m_decoder(decoder), m_voiceActivity(std::move(voiceActivity))
    {
    }
    ~Recognizer() override
    {
        ps_free(m_decoder);
        cmd_ln_free_r(m_config);
    }

    bool startUtterance() override
    {
        m_voiceActivity->restart();
        // Word times are counted from the start of the decoder's stream, so each utterance opens a stream of its own.
        return ps_start_stream(m_decoder) >= 0 && ps_start_utt(m_decoder) >= 0;
    }

    bool process(std::span<const qint16> samples) override
    {
        if (samples.empty())
            return true;
        if (ps_process_raw(m_decoder, samples.data(), samples.size(), FALSE, FALSE) < 0)
            return false;
        m_voiceActivity->feed(samples);
        return true;
    }

    double pauseAfterSpeech() const override { return m_voiceActivity->pauseAfterSpeech(); }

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
        const std::unordered_map<std::string, std::vector<LatticeWord>> lattice = latticeWords(logmath);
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
            const QString word = baseWord(ps_seg_word(segment));
            const auto instances = lattice.find(word.toStdString());
            const double own = std::clamp(logmath_exp(logmath, posterior), 0.0, 1.0);
            final.words.append({word, first, last + 1,
                                instances == lattice.end() ? own
                                                           : wordConfidence(instances->second, first, last, own)});
        }
        return final;
    }

private:
    // Every instance of every word in the utterance's lattice, by the word without its pronunciation mark; empty
    // when the decoder kept no lattice.
    std::unordered_map<std::string, std::vector<LatticeWord>> latticeWords(logmath_t *logmath) const
    {
        std::unordered_map<std::string, std::vector<LatticeWord>> words;
        ps_lattice_t *dag = ps_get_lattice(m_decoder);
        if (!dag)
            return words;
        for (ps_latnode_iter_t *node = ps_latnode_iter(dag); node; node = ps_latnode_iter_next(node)) {
            ps_latnode_t *current = ps_latnode_iter_node(node);
            const char *word = ps_latnode_baseword(dag, current);
            if (isFiller(word))
                continue;
            std::vector<LatticeWord> &instances = words[word];
            for (ps_latlink_iter_t *exit = ps_latnode_exits(current); exit; exit = ps_latlink_iter_next(exit)) {
                ps_latlink_t *link = ps_latlink_iter_link(exit);
                int16 firstFrame = 0;
                const int lastFrame = ps_latlink_times(link, &firstFrame);
                const double posterior = logmath_exp(logmath, ps_latlink_prob(dag, link, nullptr));
                instances.push_back({firstFrame, lastFrame, std::clamp(posterior, 0.0, 1.0)});
            }
        }
        return words;
    }

    cmd_ln_t *m_config;
    ps_decoder_t *m_decoder;
    std::unique_ptr<VoiceActivity> m_voiceActivity;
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
        // The words' posterior probabilities weigh the acoustic scores against the language model's as the final
        // search over the lattice did. PocketSphinx's own default scales the acoustic scores down by a further half
        // or more, which flattens every posterior: a word all competing paths agree on then reads as a guess.
        cmd_ln_set_float_r(config, "-ascale", cmd_ln_float_r(config, "-bestpathlw"));
        ps_decoder_t *decoder = ps_init(config);
        if (!decoder) {
            cmd_ln_free_r(config);
            return nullptr;
        }
        // Made after the decoder, which has sent the libraries' log to nowhere by then.
        std::unique_ptr<VoiceActivity> voiceActivity = VoiceActivity::make();
        if (!voiceActivity) {
            ps_free(decoder);
            cmd_ln_free_r(config);
            return nullptr;
        }
        return std::make_unique<Recognizer>(config, decoder, std::move(voiceActivity));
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

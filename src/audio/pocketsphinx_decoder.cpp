#include "audio/pocketsphinx_decoder.h"

#include "audio/speech_model.h"

#include <pocketsphinx.h>

namespace pelko {

namespace pocketsphinx_decoder_detail {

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

} // namespace pocketsphinx_decoder_detail

std::unique_ptr<PocketSphinxDecoder> PocketSphinxDecoder::load(const SpeechModel &model)
{
    const QByteArray acoustic = model.acousticModelPath.toLocal8Bit();
    const QByteArray language = model.languageModelPath.toLocal8Bit();
    const QByteArray dictionary = model.dictionaryPath.toLocal8Bit();
    // The decoder logs every step of loading and decoding to stderr unless told where else to write. Its own
    // silence removal is off: it drops frames before the search, and word times then no longer match the audio.
    cmd_ln_t *config = cmd_ln_init(nullptr, ps_args(), TRUE, "-hmm", acoustic.constData(), "-lm",
                                   language.constData(), "-dict", dictionary.constData(), "-logfn", "/dev/null",
                                   "-remove_silence", "no", nullptr);
    if (!config)
        return nullptr;
    ps_decoder_t *decoder = ps_init(config);
    if (!decoder) {
        cmd_ln_free_r(config);
        return nullptr;
    }
    return std::unique_ptr<PocketSphinxDecoder>(new PocketSphinxDecoder(config, decoder));
}

PocketSphinxDecoder::~PocketSphinxDecoder()
{
    ps_free(m_decoder);
    cmd_ln_free_r(m_config);
}

bool PocketSphinxDecoder::startUtterance()
{
    // Word times are counted from the start of the decoder's stream, so each utterance opens a stream of its own.
    return ps_start_stream(m_decoder) >= 0 && ps_start_utt(m_decoder) >= 0;
}

bool PocketSphinxDecoder::process(std::span<const qint16> samples)
{
    if (samples.empty())
        return true;
    return ps_process_raw(m_decoder, samples.data(), samples.size(), FALSE, FALSE) >= 0;
}

QString PocketSphinxDecoder::hypothesis() const
{
    int32 score = 0;
    const char *text = ps_get_hyp(m_decoder, &score);
    return text ? QString::fromUtf8(text).trimmed() : QString();
}

std::optional<PocketSphinxDecoder::Final> PocketSphinxDecoder::endUtterance()
{
    if (ps_end_utt(m_decoder) < 0)
        return std::nullopt;
    Final final;
    final.text = hypothesis();
    // Fills in the words' posterior probabilities; without it every word reads as certain.
    ps_get_prob(m_decoder);
    logmath_t *logmath = ps_get_logmath(m_decoder);
    for (ps_seg_t *segment = ps_seg_iter(m_decoder); segment; segment = ps_seg_next(segment)) {
        if (pocketsphinx_decoder_detail::isFiller(ps_seg_word(segment)))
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
        final.words.append({pocketsphinx_decoder_detail::baseWord(ps_seg_word(segment)), first, last + 1,
                            logmath_exp(logmath, posterior)});
    }
    return final;
}

} // namespace pelko

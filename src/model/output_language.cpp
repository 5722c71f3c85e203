/*
 * Finds the output language by sending either choice through one table: the translation target
 * directly, the spoken language after it has been turned into its translation language. It keeps
 * no state.
 */
#include "model/output_language.h"

#include "model/speech_language.h"
#include "model/summary_language_source.h"
#include "model/translation_language.h"

namespace pelko {

namespace output_language_detail {

OutputLanguage forTranslation(TranslationLanguage language)
{
    // There is no default branch, so a compiler that checks switches can point out a translation
    // language without a line here. No line gives bilingual.
    switch (language.value()) {
    case TranslationLanguage::zhHans: return OutputLanguage::chinese;
    case TranslationLanguage::english: return OutputLanguage::english;
    case TranslationLanguage::spanish: return OutputLanguage::spanish;
    case TranslationLanguage::russian: return OutputLanguage::russian;
    case TranslationLanguage::french: return OutputLanguage::french;
    case TranslationLanguage::german: return OutputLanguage::german;
    case TranslationLanguage::dutch: return OutputLanguage::dutch;
    case TranslationLanguage::japanese: return OutputLanguage::japanese;
    case TranslationLanguage::korean: return OutputLanguage::korean;
    case TranslationLanguage::vietnamese: return OutputLanguage::vietnamese;
    case TranslationLanguage::indonesian: return OutputLanguage::indonesian;
    }
    // Getting here is undefined behaviour, so the value must be one of the cases above.
    Q_UNREACHABLE();
    return OutputLanguage::english;
}

} // namespace

OutputLanguage OutputLanguage::resolved(SpeechLanguage speech, TranslationLanguage translation,
                                        SummaryLanguageSource source)
{
    // With this source a Spanish target gives Spanish whatever was spoken; with any other source
    // the target is ignored.
    if (source == SummaryLanguageSource::translation)
        return output_language_detail::forTranslation(translation);
    // Every spoken language is also a translation language, and both map to the same output language.
    return output_language_detail::forTranslation(speech.translationLanguage());
}

} // namespace pelko

#pragma once
// The language a summary is written in.
#include "model/raw_enum.h"

namespace pelko {

class SpeechLanguage;
class SummaryLanguageSource;
class TranslationLanguage;

enum class OutputLanguageCase : quint8 {
    chinese, english, bilingual, japanese, korean, french, dutch, spanish, german, vietnamese, indonesian, russian
};

class OutputLanguage : public RawEnum<OutputLanguage, OutputLanguageCase, 12>
{
public:
    using enum OutputLanguageCase;
    using RawEnum::RawEnum;

    static constexpr std::array<std::u16string_view, 12> kRawValues{
        u"chinese", u"english", u"bilingual", u"japanese", u"korean",     u"french",
        u"dutch",   u"spanish", u"german",    u"vietnamese", u"indonesian", u"russian"};

    // The output language of a new project's summary: the language of the recording or of the translation
    // target, as `source` says. Never bilingual, which only arrives with stored data.
    static OutputLanguage resolved(SpeechLanguage speech, TranslationLanguage translation,
                                   SummaryLanguageSource source);
};

} // namespace pelko

#pragma once
// The eleven languages a transcript or a review set can be translated into, in the order pickers show them.
// The raw value is the language code, which is what projects and user defaults store.
#include "model/raw_enum.h"

#include <QLatin1StringView>

namespace pelko {

class SpeechLanguage;

enum class TranslationLanguageCase : quint8 {
    zhHans, english, spanish, russian, french, german, dutch, japanese, korean, vietnamese, indonesian
};

class TranslationLanguage : public RawEnum<TranslationLanguage, TranslationLanguageCase, 11>
{
public:
    using enum TranslationLanguageCase;
    using RawEnum::RawEnum;

    static constexpr std::array<std::u16string_view, 11> kRawValues{
        u"zh-Hans", u"en", u"es", u"ru", u"fr", u"de", u"nl", u"ja", u"ko", u"vi", u"id"};
    // The user's default target for new recordings and imports.
    static constexpr QLatin1StringView kDefaultsKey{"translation.target"};
    static constexpr TranslationLanguageCase kDefaultChoice = zhHans;

    QString code() const { return toRaw(); }
    // The language's own name, as pickers show it.
    QString nativeName() const;
    // The English name, the same in every interface language; AI translation instructions name the target with it.
    QString englishName() const;

    // The target actually used for a recording in `recording`'s language: translating into the spoken language
    // itself would be a copy, so it turns into Simplified Chinese (English for a Chinese recording).
    TranslationLanguage effectiveTarget(SpeechLanguage recording) const;
};

} // namespace pelko

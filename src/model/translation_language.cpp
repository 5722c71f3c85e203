/*
 * Gives each translation language its display names from one constant table and picks the target a
 * recording is really translated into. Both name lookups index the table by the numeric value of
 * the case.
 */
#include "model/translation_language.h"

#include "core/bilingual_text.h"
#include "model/speech_language.h"

namespace pelko {

namespace translation_language_detail {

struct Names {
    std::u16string_view native;
    // Simplified Chinese and Japanese read as the interface language words them; the others never change.
    bool nativeIsCatalogueKey;
    std::u16string_view english;
};

// Rows stand in the order of TranslationLanguageCase, because the case value is the index:
// japanese is 7, so row 7 holds 日本語. A case inserted into the enum needs its row at the same
// place.
constexpr std::array<Names, 11> kNames{{
    {u"中文（简体）", true, u"Simplified Chinese"},
    {u"English", false, u"English"},
    {u"Español", false, u"Spanish"},
    {u"Русский", false, u"Russian"},
    {u"Français", false, u"French"},
    {u"Deutsch", false, u"German"},
    {u"Nederlands", false, u"Dutch"},
    {u"日本語", true, u"Japanese"},
    {u"한국어", false, u"Korean"},
    {u"Tiếng Việt", false, u"Vietnamese"},
    {u"Bahasa Indonesia", false, u"Indonesian"},
}};

QString toQString(std::u16string_view text)
{
    return QString::fromUtf16(text.data(), qsizetype(text.size()));
}

} // namespace

QString TranslationLanguage::nativeName() const
{
    const translation_language_detail::Names &names = translation_language_detail::kNames[std::size_t(value())];
    const QString native = translation_language_detail::toQString(names.native);
    return names.nativeIsCatalogueKey ? appLocalized(native) : native;
}

QString TranslationLanguage::englishName() const
{
    return translation_language_detail::toQString(translation_language_detail::kNames[std::size_t(value())].english);
}

TranslationLanguage TranslationLanguage::effectiveTarget(SpeechLanguage recording) const
{
    // Spanish chosen for a Spanish recording becomes zhHans; zhHans chosen for a zhCN recording
    // becomes english.
    if (*this != recording.translationLanguage())
        return *this;
    return recording == SpeechLanguage::zhCN ? english : zhHans;
}

} // namespace pelko

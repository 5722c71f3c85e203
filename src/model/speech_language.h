#pragma once
// The language spoken in a recording, handed to the transcription engines. The raw value is the locale
// identifier ("en-US"), which projects and user defaults store.
#include "model/raw_enum.h"
#include "model/translation_language.h"

#include <QLatin1StringView>
#include <QList>

namespace pelko {

enum class SpeechLanguageCase : quint8 { enUS, enGB, zhCN, jaJP, koKR, frFR, nlNL, esES, ruRU };

class SpeechLanguage : public RawEnum<SpeechLanguage, SpeechLanguageCase, 9>
{
public:
    using enum SpeechLanguageCase;
    using RawEnum::RawEnum;

    static constexpr std::array<std::u16string_view, 9> kRawValues{
        u"en-US", u"en-GB", u"zh-CN", u"ja-JP", u"ko-KR", u"fr-FR", u"nl-NL", u"es-ES", u"ru-RU"};
    static constexpr QLatin1StringView kDefaultsKey{"transcription.language"};
    static constexpr SpeechLanguageCase kDefaultChoice = enUS;

    QString title() const;
    // The first two letters of the locale identifier ("en").
    QString languageCode() const;
    // The translation language that is the language of the recording itself.
    TranslationLanguage translationLanguage() const;
    // Every translation language but the recording's own, in picker order: always ten.
    QList<TranslationLanguage> translationTargets() const;

    // Run at every start: folds a stored British English choice into American English for new recordings.
    // Projects already stored with "en-GB" keep it.
    static void migrateStoredChoice();
};

} // namespace pelko

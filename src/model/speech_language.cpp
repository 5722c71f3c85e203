/*
 * Gives a speech language its display name, short code and translation counterpart, and rewrites
 * one outdated choice in the settings. translationLanguage() is the single link between the two
 * vocabularies, and translationTargets() is derived from it, so a change there alters both.
 */
#include "model/speech_language.h"

#include "core/bilingual_text.h"
#include "core/settings.h"

using namespace Qt::StringLiterals;

namespace pelko {

QString SpeechLanguage::title() const
{
    switch (value()) {
    case enUS:
    case enGB: return bilingualText(u"英语"_s, u"English"_s);
    case zhCN: return bilingualText(u"中文（普通话）"_s, u"Chinese (Mandarin)"_s);
    case jaJP: return bilingualText(u"日语"_s, u"Japanese"_s);
    case koKR: return bilingualText(u"韩语"_s, u"Korean"_s);
    case frFR: return bilingualText(u"法语"_s, u"French"_s);
    case nlNL: return bilingualText(u"荷兰语"_s, u"Dutch"_s);
    case esES: return bilingualText(u"西班牙语"_s, u"Spanish"_s);
    case ruRU: return bilingualText(u"俄语"_s, u"Russian"_s);
    }
    Q_UNREACHABLE();
    return QString();
}

QString SpeechLanguage::languageCode() const
{
    // Relies on each raw text starting with a two-letter code: "zh-CN" gives "zh". A three-letter
    // code would be cut short.
    return toRaw().left(2);
}

TranslationLanguage SpeechLanguage::translationLanguage() const
{
    switch (value()) {
    // Both English variants map to one translation language, so neither is offered English as a
    // target.
    case enUS:
    case enGB: return TranslationLanguage::english;
    case zhCN: return TranslationLanguage::zhHans;
    case jaJP: return TranslationLanguage::japanese;
    case koKR: return TranslationLanguage::korean;
    case frFR: return TranslationLanguage::french;
    case nlNL: return TranslationLanguage::dutch;
    case esES: return TranslationLanguage::spanish;
    case ruRU: return TranslationLanguage::russian;
    }
    Q_UNREACHABLE();
    return TranslationLanguage::english;
}

QList<TranslationLanguage> SpeechLanguage::translationTargets() const
{
    QList<TranslationLanguage> targets;
    for (const TranslationLanguage language : TranslationLanguage::allCases()) {
        if (language != translationLanguage())
            targets.append(language);
    }
    return targets;
}

void SpeechLanguage::migrateStoredChoice()
{
    Settings &settings = Settings::standard();
    // Matches the one exact text and leaves other choices alone. After a rewrite the setting holds
    // "en-US", so the next run writes nothing.
    if (settings.stringValue(kDefaultsKey) == u"en-GB"_s)
        settings.setString(kDefaultsKey, SpeechLanguage(enUS).toRaw());
}

} // namespace pelko

/*
 * Works out which languages a new review set can be made in and picks the one matching the saved
 * choice. currentOption() builds the list through options(), which starts with the interface
 * language and appends what the two helpers find. Each helper gives nothing for an empty list or
 * as soon as one recording disagrees with the first. Settings holds just the kind of source, not a
 * language code, so codes and labels are derived again on each call.
 */
#include "ai/review_language.h"

#include "core/app_language.h"
#include "core/bilingual_text.h"
#include "core/settings.h"
#include "model/meeting_project.h"
#include "model/speech_language.h"
#include "model/translation_language.h"

#include <optional>

using namespace Qt::StringLiterals;

namespace pelko {

namespace review_language_detail {

// Recordings are compared by language code alone, so variants sharing a code pass together and the
// label takes the first recording's title.
std::optional<ReviewLanguage::Option> recordingOption(const QList<MeetingProject *> &recordings)
{
    if (recordings.isEmpty())
        return std::nullopt;
    // speechLanguage() reads an unknown or missing language as American English.
    const SpeechLanguage first = recordings.first()->speechLanguage();
    for (const MeetingProject *recording : recordings) {
        if (recording->speechLanguage().languageCode() != first.languageCode())
            return std::nullopt;
    }
    // zhCN is sent with its script, as "zh-Hans"; the other languages go out as their bare code.
    const QString code = first.value() == SpeechLanguage::zhCN ? u"zh-Hans"_s : first.languageCode();
    const QString name = first.title();
    return ReviewLanguage::Option{ReviewLanguage::recording, code,
                                  bilingualText(u"录音的语言（"_s + name + u"）"_s,
                                                LocalizedText(u"Recording language (%@)"_s, {name}))};
}

// Either sign is enough: translation switched on with nothing translated yet, or translations kept
// after it was switched off.
bool isTranslated(const MeetingProject &recording)
{
    return recording.translationEnabled() || !recording.translations().isEmpty();
}

// A stored value that is no known language reads as zhHans, so two recordings with different
// unknown values still agree.
TranslationLanguage translationLanguage(const MeetingProject &recording)
{
    return TranslationLanguage::fromRaw(recording.translationLanguageRaw()).value_or(TranslationLanguage::zhHans);
}

std::optional<ReviewLanguage::Option> translationOption(const QList<MeetingProject *> &recordings)
{
    if (recordings.isEmpty())
        return std::nullopt;
    const TranslationLanguage first = translationLanguage(*recordings.first());
    // The loop includes the first recording, since its own isTranslated() has not been checked
    // yet.
    for (const MeetingProject *recording : recordings) {
        if (!isTranslated(*recording) || translationLanguage(*recording) != first)
            return std::nullopt;
    }
    const QString name = first.nativeName();
    return ReviewLanguage::Option{ReviewLanguage::translation, first.code(),
                                  bilingualText(u"翻译语言（"_s + name + u"）"_s,
                                                LocalizedText(u"Translation language (%@)"_s, {name}))};
}

} // namespace review_language_detail

// Falls back to app twice: once when nothing is stored, once when the stored text matches no case.
ReviewLanguage ReviewLanguage::saved()
{
    const std::optional<QString> stored = Settings::standard().stringValue(kDefaultsKey);
    return stored ? fromRaw(*stored).value_or(app) : app;
}

void ReviewLanguage::setSaved(ReviewLanguage source)
{
    Settings::standard().setString(kDefaultsKey, source.toRaw());
}

QList<ReviewLanguage::Option> ReviewLanguage::options(const QList<MeetingProject *> &recordings)
{
    const AppLanguage language = AppLanguage::current();
    const QString name = language.nativeName();
    QList<Option> options{{app, language.toRaw(),
                           bilingualText(u"App 语言（"_s + name + u"）"_s,
                                         LocalizedText(u"App language (%@)"_s, {name}))}};
    if (std::optional<Option> option = review_language_detail::recordingOption(recordings))
        options.append(*option);
    if (std::optional<Option> option = review_language_detail::translationOption(recordings))
        options.append(*option);
    return options;
}

ReviewLanguage::Option ReviewLanguage::currentOption(const QList<MeetingProject *> &recordings)
{
    const QList<Option> offered = options(recordings);
    const ReviewLanguage choice = saved();
    for (const Option &option : offered) {
        if (option.source == choice)
            return option;
    }
    // Valid because options() puts the app entry in unconditionally, so the list is never empty.
    // For example, a saved `recording` with lectures in two languages finds no match and ends
    // here.
    return offered.first();
}

} // namespace pelko

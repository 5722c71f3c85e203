/*
 * Turns stored settings into the values the recording setup shows and uses, and writes back the
 * ones that cannot stand. storedChoices is the common way in: it reads the settings and fills gaps
 * with defaults without writing them. normalizeOnShow and normalizeTarget build on it, resolving
 * the recording language, comparing the stored target with it and writing only on a clash. The
 * other functions compute from their arguments alone and touch no settings.
 */
#include "ui/recording/recording_setup_rules.h"

#include "core/bilingual_text.h"
#include "core/settings.h"
#include "model/summary_language_source.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace pelko::recording_setup {

double contentWidth(double w)
{
    // The 48 comes off before the limits apply: 500 gives 452, and 700 gives 652, cut to 520. At
    // 300 the floor wins, so the result of 340 can be wider than the width passed in.
    return std::min(std::max(w - 48, 340.0), 520.0);
}

double controlAreaWidth(double contentWidth)
{
    // A content width of 400 gives 180.6. At 340 the formula yields 129, lifted to 130, and from
    // about 481 upwards the result stays at 250.
    return std::min(std::max((contentWidth - 190) * 0.86, 130.0), 250.0);
}

QList<QPair<QString, QString>> recordingLanguageOptions()
{
    return {
        {u"zh-CN"_s, bilingualText(u"中文（普通话）"_s, u"Chinese (Mandarin)")},
        {u"en-US"_s, bilingualText(u"英语"_s, u"English")},
        {u"ja-JP"_s, bilingualText(u"日语"_s, u"Japanese")},
        {u"ko-KR"_s, bilingualText(u"韩语"_s, u"Korean")},
        {u"fr-FR"_s, bilingualText(u"法语"_s, u"French")},
        {u"nl-NL"_s, bilingualText(u"荷兰语"_s, u"Dutch")},
        {u"es-ES"_s, bilingualText(u"西班牙语"_s, u"Spanish")},
        {u"ru-RU"_s, bilingualText(u"俄语"_s, u"Russian")},
    };
}

QList<QPair<QString, QString>> summaryLanguageOptions()
{
    return {
        {u"recording"_s, bilingualText(u"跟随录音语言"_s, u"Recording language")},
        {u"translation"_s, bilingualText(u"跟随翻译语言"_s, u"Translation language")},
    };
}

QList<TranslationLanguage> translationTargetOptions(SpeechLanguage recording)
{
    return recording.translationTargets();
}

SpeechLanguage speechLanguage(const QString &raw)
{
    return SpeechLanguage::fromRaw(raw).value_or(SpeechLanguage(SpeechLanguage::enUS));
}

SpeechLanguage currentRecordingLanguage(const std::optional<QString> &projectLanguageRaw, const QString &storedRaw)
{
    // A project language wins even when it names no language: it then reads as en-US, not as the
    // stored choice.
    return speechLanguage(projectLanguageRaw.value_or(storedRaw));
}

std::optional<QString> normalizedTarget(const QString &storedTargetRaw, SpeechLanguage recording)
{
    const TranslationLanguage stored =
        TranslationLanguage::fromRaw(storedTargetRaw).value_or(TranslationLanguage(TranslationLanguage::zhHans));
    // Only a clash is rewritten: a recording in en-US with the target "en" moves to "zh-Hans",
    // while the target "ja" would stay.
    if (stored != recording.translationLanguage())
        return std::nullopt;
    // The replacement cannot clash again, because "en" is handed out for zh-CN only and Chinese
    // for the other languages.
    return recording == SpeechLanguage(SpeechLanguage::zhCN) ? u"en"_s : u"zh-Hans"_s;
}

QString summaryRowSelection(bool translateOn, const QString &storedSource)
{
    return translateOn ? storedSource : QString::fromUtf16(kSummaryFollowsRecording);
}

std::optional<QString> previewDevice(const QList<AudioInputDevice> &devices, const QString &storedUID)
{
    if (storedUID.isEmpty())
        return std::nullopt;
    const auto match = std::find_if(devices.begin(), devices.end(),
                                    [&](const AudioInputDevice &device) { return device.id == storedUID; });
    // A stored device that is not in the list yields nothing, and the setting itself is left
    // alone, so the choice counts again once the device is back.
    if (match == devices.end())
        return std::nullopt;
    return match->id;
}

StoredChoices storedChoices(const Settings &settings)
{
    StoredChoices choices;
    // Defaults replace missing keys only. A stored name that does not parse is passed on as it is,
    // which is what lets normalizeOnShow notice it.
    choices.language =
        settings.stringValue(SpeechLanguage::kDefaultsKey).value_or(QString::fromUtf16(kDefaultSpeechLanguage));
    choices.translate = settings.boolValue(QLatin1StringView(kTranslateBeforeStartKey)).value_or(false);
    choices.target =
        settings.stringValue(TranslationLanguage::kDefaultsKey).value_or(QString::fromUtf16(kDefaultTarget));
    choices.summarySource = settings.stringValue(SummaryLanguageSource::kDefaultsKey)
                                .value_or(QString::fromUtf16(kDefaultSummarySource));
    // An empty string stands for no stored input; previewDevice turns it into the default.
    choices.inputDevice = settings.stringValue(QLatin1StringView(kAudioInputDeviceKey)).value_or(QString());
    return choices;
}

void normalizeOnShow(Settings &settings, const std::optional<QString> &projectLanguageRaw)
{
    // A missing key reads as the default here and parses, so nothing is written for it.
    if (!SpeechLanguage::fromRaw(storedChoices(settings).language))
        settings.setString(SpeechLanguage::kDefaultsKey, QString::fromUtf16(kDefaultSpeechLanguage));
    // Reads the settings again, so it works with the language just written above.
    normalizeTarget(settings, projectLanguageRaw);
}

void normalizeTarget(Settings &settings, const std::optional<QString> &projectLanguageRaw)
{
    const StoredChoices choices = storedChoices(settings);
    const SpeechLanguage recording = currentRecordingLanguage(projectLanguageRaw, choices.language);
    // Once written, the new target no longer clashes, so calling this again for the same language
    // writes nothing.
    if (const auto target = normalizedTarget(choices.target, recording))
        settings.setString(TranslationLanguage::kDefaultsKey, *target);
}

} // namespace pelko::recording_setup

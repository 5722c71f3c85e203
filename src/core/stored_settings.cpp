/*
 * Turns a table of declared settings into typed reads. A named getter hands its key to declared(),
 * which finds the row and lets value() choose between the stored content and the row's default.
 * liveEngine() calls find() and value() itself, because its row has no default and the caller
 * supplies one. The table is the only state here, and it does not change once built.
 */
#include "core/stored_settings.h"

using namespace Qt::StringLiterals;

namespace pelko {

const QList<StoredSetting> &StoredSettings::all()
{
    using Type = Settings::Type;
    // Built on the first call and kept until the program ends, so the pointers find() returns into
    // it stay valid. Where a row lists allowed values, its default must be one of them, because
    // value() returns a default without checking it.
    static const QList<StoredSetting> settings{
        {kSummaryPurposeKey, Type::String, u"study"_s, {u"study"_s, u"work"_s}},
        {kVoiceBoostKey, Type::Bool, true, {}},
        {kDeepgramKeytermsKey, Type::Bool, true, {}},
        {kQuickRecordEnabledKey, Type::Bool, true, {}},
        {kEventsAutoRemindKey, Type::Bool, true, {}},
        {kAudioInputDeviceKey, Type::String, QString(), {}},
        {kTranslationEngineKey, Type::String, u"ai"_s, {u"system"_s, u"ai"_s}},
        {kAutoFileEnabledKey, Type::Bool, true, {}},
        {kAutoFileNamingKey, Type::String, u"ai"_s, {u"ai"_s, u"course"_s}},
        {kNotesChainedKey, Type::Bool, false, {}},
        {kLlmProviderKey, Type::String, u"deepseek"_s, {u"deepseek"_s, u"openai"_s, u"custom"_s}},
        {kLlmBaseURLKey, Type::String, QString::fromLatin1(kDeepSeekBaseURL), {}},
        {kLlmModelKey, Type::String, QString::fromLatin1(kDeepSeekDefaultModel), {}},
        {kLlmJSONModeKey, Type::Bool, true, {}},
        {kTranscriptionEngineKey, Type::String, u"onDevice"_s, {u"onDevice"_s, u"cloud"_s}},
        {kTranscriptionBaseURLKey, Type::String, QString::fromLatin1(kOpenAIBaseURL), {}},
        {kTranscriptionModelKey, Type::String, QString::fromLatin1(kDefaultTranscriptionModel), {}},
        {kSummaryDefaultStyleKey, Type::String, u"standard"_s,
         {u"concise"_s, u"standard"_s, u"detailed"_s, u"study"_s, u"minutes"_s}},
        {kLiveEngineKey, Type::String, QVariant(), {u"onDevice"_s, u"soniox"_s, u"deepgram"_s, u"mistral"_s}},
    };
    return settings;
}

const StoredSetting *StoredSettings::find(QStringView key)
{
    for (const StoredSetting &setting : all()) {
        // The comparison is exact, so a key in another letter case is not found.
        if (QLatin1StringView(setting.key) == key)
            return &setting;
    }
    return nullptr;
}

QVariant StoredSettings::value(const Settings &settings, const StoredSetting &setting, const QVariant &defaultValue)
{
    // Validity is tested, not emptiness: the audio input device's empty string is a valid default
    // and wins over `defaultValue`, while the live engine's QVariant() lets `defaultValue`
    // through.
    const QVariant fallback = setting.defaultValue.isValid() ? setting.defaultValue : defaultValue;
    const QString key = QString::fromLatin1(setting.key);
    switch (setting.type) {
    case Settings::Type::Bool:
        // The test asks whether a value is stored, not whether it is true: a stored false for
        // voice boost is returned as false, although its default is true.
        if (const std::optional<bool> stored = settings.boolValue(key))
            return *stored;
        return fallback;
    case Settings::Type::String:
        // A text outside a non-empty list counts as not stored: "cloud" under "translation.engine"
        // reads as "ai". With an empty list the stored text is returned unchecked.
        if (const std::optional<QString> stored = settings.stringValue(key);
            stored && (setting.allowedValues.isEmpty() || setting.allowedValues.contains(*stored)))
            return *stored;
        return fallback;
    default:
        // Every declared setting is a Bool or a String.
        return fallback;
    }
}

QVariant StoredSettings::declared(const Settings &settings, const char *key)
{
    const StoredSetting *setting = find(QString::fromLatin1(key));
    Q_ASSERT(setting);
    // In a build without assertions an undeclared key gives an invalid QVariant, which the getters
    // turn into false or an empty string.
    return setting ? value(settings, *setting) : QVariant();
}

QString StoredSettings::summaryPurpose(const Settings &settings)
{
    return declared(settings, kSummaryPurposeKey).toString();
}

bool StoredSettings::voiceBoost(const Settings &settings)
{
    return declared(settings, kVoiceBoostKey).toBool();
}

bool StoredSettings::deepgramKeyterms(const Settings &settings)
{
    return declared(settings, kDeepgramKeytermsKey).toBool();
}

bool StoredSettings::quickRecordEnabled(const Settings &settings)
{
    return declared(settings, kQuickRecordEnabledKey).toBool();
}

bool StoredSettings::eventsAutoRemind(const Settings &settings)
{
    return declared(settings, kEventsAutoRemindKey).toBool();
}

QString StoredSettings::audioInputDeviceUID(const Settings &settings)
{
    return declared(settings, kAudioInputDeviceKey).toString();
}

QString StoredSettings::translationEngine(const Settings &settings)
{
    return declared(settings, kTranslationEngineKey).toString();
}

QString StoredSettings::transcriptionEngine(const Settings &settings)
{
    return declared(settings, kTranscriptionEngineKey).toString();
}

QString StoredSettings::summaryDefaultStyle(const Settings &settings)
{
    return declared(settings, kSummaryDefaultStyleKey).toString();
}

QString StoredSettings::liveEngine(const QString &defaultEngine, const Settings &settings)
{
    // The pointer is used untested, so this key must keep its row in all().
    const StoredSetting *setting = find(QString::fromLatin1(kLiveEngineKey));
    return value(settings, *setting, defaultEngine).toString();
}

} // namespace pelko

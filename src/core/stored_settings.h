#pragma once
// The user-facing settings kept in the standard user defaults: each key with its type, its default and, for a text
// chosen from a list, the values it may hold. A key that is missing, holds another type or a value outside its
// list reads as its default; declaring a key writes nothing, so a fresh profile's file stays empty until a control
// changes. Settings that belong to one feature (the theme, the icon, the display mode, offline use) are declared
// with that feature.
#include "core/settings.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

namespace pelko {

inline constexpr auto kSummaryPurposeKey = "summary.purpose";
inline constexpr auto kVoiceBoostKey = "live.voiceBoost";
inline constexpr auto kDeepgramKeytermsKey = "live.deepgramKeyterms";
inline constexpr auto kQuickRecordEnabledKey = "quickRecord.enabled";
inline constexpr auto kEventsAutoRemindKey = "events.autoRemind";
inline constexpr auto kAudioInputDeviceKey = "recording.audioInputDeviceUID";
inline constexpr auto kTranslationEngineKey = "translation.engine";
inline constexpr auto kAutoFileEnabledKey = "autoFile.enabled";
inline constexpr auto kAutoFileNamingKey = "autoFile.naming";
inline constexpr auto kNotesChainedKey = "notes.chained";
inline constexpr auto kLlmProviderKey = "llm.provider";
inline constexpr auto kLlmBaseURLKey = "llm.baseURL";
inline constexpr auto kLlmModelKey = "llm.model";
inline constexpr auto kLlmJSONModeKey = "llm.jsonMode";
inline constexpr auto kTranscriptionEngineKey = "transcription.engine";
inline constexpr auto kTranscriptionBaseURLKey = "transcription.baseURL";
inline constexpr auto kTranscriptionModelKey = "transcription.model";
inline constexpr auto kSummaryDefaultStyleKey = "summary.defaultStyle";
inline constexpr auto kLiveEngineKey = "live.engine";

inline constexpr auto kDeepSeekBaseURL = "https://api.deepseek.com";
inline constexpr auto kOpenAIBaseURL = "https://api.openai.com/v1";
inline constexpr auto kDeepSeekDefaultModel = "deepseek-flash";
inline constexpr auto kDefaultTranscriptionModel = "whisper-1";

struct StoredSetting {
    const char *key;
    Settings::Type type;
    // Invalid for "live.engine", whose default the settings page works out when it is made.
    QVariant defaultValue;
    // For a text chosen from a list; empty when any text will do.
    QStringList allowedValues;
};

class StoredSettings
{
public:
    // Every declared key, in the order of the settings page's declarations.
    static const QList<StoredSetting> &all();
    static const StoredSetting *find(QStringView key);

    // The value under the setting's key as declared, or `defaultValue` in place of a declared default.
    static QVariant value(const Settings &settings, const StoredSetting &setting,
                          const QVariant &defaultValue = QVariant());

    // "study" or "work"; any other text counts as study.
    static QString summaryPurpose(const Settings &settings = Settings::standard());
    static bool voiceBoost(const Settings &settings = Settings::standard());
    static bool deepgramKeyterms(const Settings &settings = Settings::standard());
    static bool quickRecordEnabled(const Settings &settings = Settings::standard());
    static bool eventsAutoRemind(const Settings &settings = Settings::standard());
    // Empty for the system's default microphone; a device that is not connected stays as stored.
    static QString audioInputDeviceUID(const Settings &settings = Settings::standard());
    static QString translationEngine(const Settings &settings = Settings::standard());
    static QString transcriptionEngine(const Settings &settings = Settings::standard());
    static QString summaryDefaultStyle(const Settings &settings = Settings::standard());
    // The stored live engine, else `defaultEngine`: the default live engine when the settings page was made.
    static QString liveEngine(const QString &defaultEngine, const Settings &settings = Settings::standard());

private:
    static QVariant declared(const Settings &settings, const char *key);
};

} // namespace pelko

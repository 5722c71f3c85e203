/*
 * Reads the stored connection settings for the language model and for transcription and fills the
 * gaps. The chosen provider decides the defaults for the language model's address and name, and a
 * stored value wins over them. Transcription has fixed defaults whatever the provider is. The API
 * keys have no default and may be absent.
 */
#include "ai/app_settings_snapshot.h"

#include "platform/keychain_store.h"
#include "core/settings.h"

namespace pelko {

namespace app_settings_snapshot_detail {

struct ProviderDefaults {
    QString baseURL;
    QString model;
};

// An absent provider and any name outside the presets count as DeepSeek.
ProviderDefaults providerDefaults(const std::optional<QString> &provider)
{
    // An absent optional equals no string, so it falls through both tests to the last return.
    if (provider == QLatin1String("openai"))
        return {QString::fromLatin1(kOpenAIBaseURL), QString::fromLatin1(kOpenAIDefaultModel)};
    // No presets here: the address and model stay empty until the user stores them.
    if (provider == QLatin1String("custom"))
        return {};
    return {QString::fromLatin1(kDeepSeekBaseURL), QString::fromLatin1(kDeepSeekDefaultModel)};
}

// An empty string counts as absent.
QString nonEmptyString(const Settings &settings, const char *key, const QString &fallback)
{
    const auto value = settings.stringValue(QString::fromLatin1(key));
    // A field the user cleared therefore gets its default back.
    return value && !value->isEmpty() ? *value : fallback;
}

} // namespace

AppSettingsSnapshot AppSettingsSnapshot::current()
{
    const Settings &settings = Settings::standard();
    const app_settings_snapshot_detail::ProviderDefaults defaults = app_settings_snapshot_detail::providerDefaults(settings.stringValue(QString::fromLatin1(kLlmProviderKey)));
    AppSettingsSnapshot snapshot;
    snapshot.llmBaseURL = app_settings_snapshot_detail::nonEmptyString(settings, kLlmBaseURLKey, defaults.baseURL);
    snapshot.llmModel = app_settings_snapshot_detail::nonEmptyString(settings, kLlmModelKey, defaults.model);
    // JSON mode counts as supported until a stored false says otherwise.
    snapshot.llmSupportsJSONMode = settings.boolValue(QString::fromLatin1(kLlmJSONModeKey)).value_or(true);
    snapshot.llmAPIKey = KeychainStore::read(KeychainStore::Key::llmAPIKey);
    snapshot.transcriptionBaseURL =
        app_settings_snapshot_detail::nonEmptyString(settings, kTranscriptionBaseURLKey, QString::fromLatin1(kOpenAIBaseURL));
    snapshot.transcriptionModel =
        app_settings_snapshot_detail::nonEmptyString(settings, kTranscriptionModelKey, QString::fromLatin1(kDefaultTranscriptionModel));
    snapshot.transcriptionAPIKey = KeychainStore::read(KeychainStore::Key::transcriptionAPIKey);
    return snapshot;
}

} // namespace pelko

/*
 * Each function edits the standard store once: it returns if its own marker key is set, and
 * otherwise changes a value and then sets the marker. Both engine functions write kLiveEngineKey,
 * so when both are due the Soniox one has to run second, or the Deepgram one overwrites its
 * choice.
 */
#include "core/settings_migrations.h"

#include "core/app_settings_snapshot.h"
#include "core/live_transcription_engine.h"
#include "core/settings.h"

namespace pelko {

namespace {
QString key(const char *name)
{
    return QString::fromLatin1(name);
}
} // namespace

void migrateSettingsV1()
{
    Settings &settings = Settings::standard();
    if (settings.intValue(key(kSettingsMigrationKey)).value_or(0) >= 1)
        return;
    // An absent model compares unequal to the default; a model other than this default is kept.
    if (settings.stringValue(key(kLlmModelKey)) == QLatin1String(kDeepSeekDefaultModel))
        settings.remove(key(kLlmModelKey));
    settings.setInt(key(kSettingsMigrationKey), 1);
}

void applyDeepgramDefault()
{
    Settings &settings = Settings::standard();
    if (settings.boolValue(key(kDeepgramDefaultAppliedKey)).value_or(false))
        return;
    settings.setString(key(kLiveEngineKey), LiveTranscriptionEngine(LiveTranscriptionEngine::deepgram).toRaw());
    settings.setBool(key(kDeepgramDefaultAppliedKey), true);
}

void applySonioxDefault()
{
    Settings &settings = Settings::standard();
    if (settings.boolValue(key(kSonioxDefaultAppliedKey)).value_or(false))
        return;
    const auto stored = settings.stringValue(key(kLiveEngineKey));
    const auto engine = stored ? LiveTranscriptionEngine::fromRaw(*stored) : std::nullopt;
    // Stored text for which fromRaw gives no engine stays as it is, like any engine besides these
    // two.
    if (!stored || engine == LiveTranscriptionEngine::deepgram || engine == LiveTranscriptionEngine::mistral)
        settings.setString(key(kLiveEngineKey), LiveTranscriptionEngine(LiveTranscriptionEngine::soniox).toRaw());
    settings.setBool(key(kSonioxDefaultAppliedKey), true);
}

} // namespace pelko

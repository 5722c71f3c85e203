/*
 * Changes stored settings in steps that each check a mark, do their work and set the mark last, so
 * a step cut short runs again at the next launch. The two engine steps write the same key and
 * depend on their order: run the other way round, a new installation would end on Deepgram.
 */
#include "transcription/settings_migrations.h"

#include "ai/app_settings_snapshot.h"
#include "transcription/live_transcription_engine.h"
#include "core/settings.h"

namespace pelko {

namespace settings_migrations_detail {
QString key(const char *name)
{
    return QString::fromLatin1(name);
}
} // namespace

void migrateSettingsV1()
{
    Settings &settings = Settings::standard();
    if (settings.intValue(settings_migrations_detail::key(kSettingsMigrationKey)).value_or(0) >= 1)
        return;
    // Only an exact match is removed; another model name stays.
    if (settings.stringValue(settings_migrations_detail::key(kLlmModelKey)) == QLatin1String(kDeepSeekDefaultModel))
        settings.remove(settings_migrations_detail::key(kLlmModelKey));
    settings.setInt(settings_migrations_detail::key(kSettingsMigrationKey), 1);
}

void applyDeepgramDefault()
{
    Settings &settings = Settings::standard();
    if (settings.boolValue(settings_migrations_detail::key(kDeepgramDefaultAppliedKey)).value_or(false))
        return;
    settings.setString(settings_migrations_detail::key(kLiveEngineKey), LiveTranscriptionEngine(LiveTranscriptionEngine::deepgram).toRaw());
    settings.setBool(settings_migrations_detail::key(kDeepgramDefaultAppliedKey), true);
}

void applySonioxDefault()
{
    Settings &settings = Settings::standard();
    if (settings.boolValue(settings_migrations_detail::key(kSonioxDefaultAppliedKey)).value_or(false))
        return;
    const auto stored = settings.stringValue(settings_migrations_detail::key(kLiveEngineKey));
    const auto engine = stored ? LiveTranscriptionEngine::fromRaw(*stored) : std::nullopt;
    // An unknown stored name gives no engine, which equals neither of the two, so it is left
    // alone. After a first run of applyDeepgramDefault the value found here is Deepgram, and it
    // moves on to Soniox.
    if (!stored || engine == LiveTranscriptionEngine::deepgram || engine == LiveTranscriptionEngine::mistral)
        settings.setString(settings_migrations_detail::key(kLiveEngineKey), LiveTranscriptionEngine(LiveTranscriptionEngine::soniox).toRaw());
    settings.setBool(settings_migrations_detail::key(kSonioxDefaultAppliedKey), true);
}

} // namespace pelko

#pragma once
// The one-time settings steps. The app shell runs them at every launch, in this order, after settling the
// interface language; each leaves a mark in the user defaults and does nothing once the mark is there, so a
// choice the user makes afterwards is never overwritten.
namespace pelko {

inline constexpr auto kSettingsMigrationKey = "settings.migration";
inline constexpr auto kDeepgramDefaultAppliedKey = "live.deepgramDefaultApplied";
inline constexpr auto kSonioxDefaultAppliedKey = "live.sonioxDefaultApplied";

// Version 1: a model name that only repeated the old provider default is dropped, so the current default applies.
void migrateSettingsV1();
// Moves every installation to the Deepgram engine once.
void applyDeepgramDefault();
// Then to Soniox, unless the user had picked the device engine (or something this version does not know).
void applySonioxDefault();

} // namespace pelko

#pragma once
// The user's own connection settings for file transcription and a language model, read in one go with their
// defaults filled in. Nothing is cached: every call reads the user defaults and key storage afresh.
#include "core/stored_settings.h"

#include <QString>
#include <optional>

namespace pelko {

inline constexpr auto kOpenAIDefaultModel = "gpt-4.1-mini";

struct AppSettingsSnapshot {
    QString llmBaseURL;
    QString llmModel;
    std::optional<QString> llmAPIKey;
    bool llmSupportsJSONMode = true;
    QString transcriptionBaseURL;
    QString transcriptionModel;
    std::optional<QString> transcriptionAPIKey;

    // Any thread.
    static AppSettingsSnapshot current();

    bool operator==(const AppSettingsSnapshot &) const = default;
};

} // namespace pelko

#pragma once
// The user's own connection settings for file transcription and a language model, read in one go with their
// defaults filled in. Nothing is cached: every call reads the user defaults and key storage afresh.
#include <QString>
#include <optional>

namespace pelko {

inline constexpr auto kLlmProviderKey = "llm.provider";
inline constexpr auto kLlmBaseURLKey = "llm.baseURL";
inline constexpr auto kLlmModelKey = "llm.model";
inline constexpr auto kLlmJSONModeKey = "llm.jsonMode";
inline constexpr auto kTranscriptionBaseURLKey = "transcription.baseURL";
inline constexpr auto kTranscriptionModelKey = "transcription.model";

inline constexpr auto kDeepSeekBaseURL = "https://api.deepseek.com";
inline constexpr auto kOpenAIBaseURL = "https://api.openai.com/v1";
inline constexpr auto kDeepSeekDefaultModel = "deepseek-flash";
inline constexpr auto kOpenAIDefaultModel = "gpt-4.1-mini";
inline constexpr auto kDefaultTranscriptionModel = "whisper-1";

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

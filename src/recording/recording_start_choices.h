#pragma once
// The user's stored choices that a new recording starts from, and the summary language that goes with a
// recording language; shared by a new recording and a taken-over one.
#include "core/settings.h"
#include "model/output_language.h"
#include "model/speech_language.h"

#include <QLatin1StringView>
#include <optional>

namespace pelko::recording_start_choices {

template<typename Enum>
std::optional<Enum> storedChoice(QLatin1StringView key)
{
    const std::optional<QString> raw = Settings::standard().stringValue(QString(key));
    return raw ? Enum::fromRaw(*raw) : std::nullopt;
}

inline OutputLanguage outputLanguageFor(SpeechLanguage language)
{
    switch (language.value()) {
    case SpeechLanguage::enUS:
    case SpeechLanguage::enGB: return OutputLanguage::english;
    case SpeechLanguage::zhCN: return OutputLanguage::chinese;
    case SpeechLanguage::jaJP: return OutputLanguage::japanese;
    case SpeechLanguage::koKR: return OutputLanguage::korean;
    case SpeechLanguage::frFR: return OutputLanguage::french;
    case SpeechLanguage::nlNL: return OutputLanguage::dutch;
    case SpeechLanguage::esES: return OutputLanguage::spanish;
    case SpeechLanguage::ruRU: return OutputLanguage::russian;
    }
    return OutputLanguage::english;
}

} // namespace pelko::recording_start_choices

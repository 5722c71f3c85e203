#pragma once
// The live transcription engine the user chooses under "live.engine": on this device, or one of the cloud engines
// reached through the signed-in account.
#include "core/stored_settings.h"

#include <QHashFunctions>
#include <QMetaType>
#include <QString>
#include <QStringView>
#include <array>
#include <optional>

namespace pelko {

class LiveTranscriptionEngine
{
public:
    enum Value : quint8 { onDevice, soniox, deepgram, mistral };

    constexpr LiveTranscriptionEngine(Value value) : m_value(value) {}
    constexpr Value value() const { return m_value; }
    constexpr bool operator==(const LiveTranscriptionEngine &) const = default;

    // Exactly one of the four case names, case-sensitive.
    static std::optional<LiveTranscriptionEngine> fromRaw(QStringView raw);
    QString toRaw() const;
    static const std::array<LiveTranscriptionEngine, 4> &allCases();
    // "macOS", "Soniox", "Deepgram", "Mistral": the name errors about the engine carry.
    QString displayName() const;

    // The device engine always; the cloud engines while an account session is stored; mistral never.
    bool isAvailable() const;
    // soniox when an account session is stored, else onDevice.
    static LiveTranscriptionEngine defaultChoice();
    // The line shown under the choice in the settings, in the current language.
    QString settingsDescription() const;

private:
    Value m_value;
};

inline size_t qHash(LiveTranscriptionEngine engine, size_t seed = 0)
{
    return ::qHash(quint8(engine.value()), seed);
}

// Whether the Deepgram engine sends key terms: "live.deepgramKeyterms" when it holds a Bool, else true.
bool deepgramKeytermsEnabled();

} // namespace pelko

Q_DECLARE_METATYPE(pelko::LiveTranscriptionEngine)

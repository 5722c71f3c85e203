#pragma once
// The before-you-record consent: what the user agreed to (stored under application-wide keys, tied to one
// consent version) and the alert that asks.
#include <QString>
#include <functional>

namespace pelko {

class RecordingConsentGate
{
public:
    static inline const QString kCurrentVersion = QStringLiteral("2026-11-29");
    static inline const QString kRecordingVersionKey = QStringLiteral("consent.recording.version");
    static inline const QString kCloudTranscriptionKey = QStringLiteral("consent.cloudTranscription");

    // The stored version is the current one and cloud transcription was not refused.
    static bool storedConsent();
    static void recordRecordingConsent();
    // Shows the alert; agreeing records the consent, then runs `onContinue`. `onClose` runs when it closes
    // either way, before `onContinue`.
    static void present(std::function<void()> onContinue, std::function<void()> onClose = {});
};

} // namespace pelko

#pragma once
// The local consent records, both tied to one consent version: the before-you-record consent (lawful recording and
// cloud live transcription) with the alert that asks for it, and the terms version this device accepted, which
// session-creating requests send in "X-Pelko-Terms-Version". The records are application-wide user defaults and
// outlive sign-out; changing the version asks everyone again.
#include "core/dialog_model.h"

#include <QString>
#include <functional>
#include <optional>

namespace pelko {

class RecordingConsentGate
{
public:
    static inline const QString kCurrentVersion = QStringLiteral("2026-11-29");
    static inline const QString kRecordingVersionKey = QStringLiteral("consent.recording.version");
    static inline const QString kCloudTranscriptionKey = QStringLiteral("consent.cloudTranscription");
    static inline const QString kTermsVersionKey = QStringLiteral("consent.terms.version");
    static inline const QString kTermsAtKey = QStringLiteral("consent.terms.at"); // seconds since 2001-01-01 UTC

    // The stored recording version is the current one and cloud transcription was not refused.
    static bool storedConsent();
    // The stored Boolean under "consent.cloudTranscription"; a value of another type counts as absent.
    static std::optional<bool> cloudChoice();
    static void recordRecordingConsent();

    // This device accepted the current terms version.
    static bool termsAccepted();
    // The version to send in "X-Pelko-Terms-Version" with a sign-in: the current one once accepted here.
    static std::optional<QString> termsVersionHeader();
    // The current version, whatever is stored (sent when the user acknowledges new terms).
    static std::optional<QString> termsVersion();
    static void recordTermsAcceptance();

    // At most 32 characters, each an ASCII letter or digit, ".", "-" or "_": nothing that could end a header line.
    static bool isHeaderSafe(const QString &version);

    // The alert: its title, three paragraphs, "Agree and Start Recording" (records the consent, then runs
    // `onContinue`) and "Cancel" (stores nothing). `onClose` runs first when it closes either way.
    static DialogModel dialog(std::function<void()> onContinue, std::function<void()> onClose = {});
    // Shows the alert through DialogCenter, as a window-modal alert on the window in front.
    static void present(std::function<void()> onContinue, std::function<void()> onClose = {});
};

} // namespace pelko

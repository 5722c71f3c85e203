#pragma once
// Why a file could not be transcribed, or why an on-device live engine could not be set up. A plain value that
// may cross threads; description() renders its text in the in-app language at the time of the call, so a stored
// description of noSpeech always matches the one the project page compares it with.
#include <QMetaType>
#include <QString>

namespace pelko {

class TranscriptionError
{
public:
    enum class Kind {
        localeNotSupported,
        exportFailed,
        server,
        notAuthorized,
        recognizerUnavailable,
        noAudioTrack,
        missingAPIKey,
        noSpeech,
        offlineAssetsMissing,
    };

    // The identifier of the language or locale the device cannot recognise.
    static TranscriptionError localeNotSupported(const QString &identifier)
    {
        return {Kind::localeNotSupported, identifier};
    }
    // The audio could not be prepared for recognition; the reason is shown after the fixed text.
    static TranscriptionError exportFailed(const QString &reason) { return {Kind::exportFailed, reason}; }
    // The cloud transcription endpoint refused or failed; the reason is shown after the fixed text.
    static TranscriptionError server(const QString &reason) { return {Kind::server, reason}; }
    static TranscriptionError notAuthorized() { return {Kind::notAuthorized, {}}; }
    static TranscriptionError recognizerUnavailable() { return {Kind::recognizerUnavailable, {}}; }
    static TranscriptionError noAudioTrack() { return {Kind::noAudioTrack, {}}; }
    static TranscriptionError missingAPIKey() { return {Kind::missingAPIKey, {}}; }
    static TranscriptionError noSpeech() { return {Kind::noSpeech, {}}; }
    // Recognising the language needs speech assets or a network connection that are not there right now.
    static TranscriptionError offlineAssetsMissing() { return {Kind::offlineAssetsMissing, {}}; }

    Kind kind() const { return m_kind; }
    // The identifier or reason of the three cases that carry one; empty for the others.
    QString payload() const { return m_payload; }
    // The user-facing text, in the in-app language.
    QString description() const;

    bool operator==(const TranscriptionError &) const = default;

private:
    TranscriptionError(Kind kind, const QString &payload) : m_kind(kind), m_payload(payload) {}
    Kind m_kind;
    QString m_payload;
};

} // namespace pelko

Q_DECLARE_METATYPE(pelko::TranscriptionError)

#pragma once
// Why microphone capture or live recognition could not start. The capture sink reports these and the recording
// controller shows their descriptions to the user.
#include <QString>

namespace pelko {

class RecordingError
{
public:
    enum class Kind { cannotCreateFile, speechUnavailable, microphoneDenied, noInputDevice };

    // The audio part file cannot be created; the detail is the underlying error's description.
    static RecordingError cannotCreateFile(const QString &detail) { return {Kind::cannotCreateFile, detail}; }
    // Live recognition is unavailable while the recording itself goes on.
    static RecordingError speechUnavailable(const QString &detail) { return {Kind::speechUnavailable, detail}; }
    static RecordingError microphoneDenied() { return {Kind::microphoneDenied, {}}; }
    // The input has no usable format: there is no microphone to record from.
    static RecordingError noInputDevice() { return {Kind::noInputDevice, {}}; }

    Kind kind() const { return m_kind; }
    QString detail() const { return m_detail; }
    // The user-facing text, in the in-app language.
    QString description() const;

    bool operator==(const RecordingError &) const = default;

private:
    RecordingError(Kind kind, const QString &detail) : m_kind(kind), m_detail(detail) {}
    Kind m_kind;
    QString m_detail;
};

} // namespace pelko

#pragma once
// Requests to show a moment of a recording's transcript, from AI answers and the mind map. The view that shows
// that recording takes the request and clears it; a view of another recording leaves it pending.
#include <QObject>
#include <QUuid>
#include <optional>

namespace pelko {

class TranscriptJumpBus : public QObject
{
    Q_OBJECT
public:
    struct Request {
        QUuid id;
        QUuid projectID;
        double seconds = 0.0;
        bool operator==(const Request &) const = default;
    };

    static TranscriptJumpBus &shared();

    const std::optional<Request> &pending() const { return m_pending; }
    // Tells observers only when the value changes.
    void setPending(const std::optional<Request> &request);
    // A new request for `seconds` into the recording `projectID`.
    void request(const QUuid &projectID, double seconds);

Q_SIGNALS:
    void pendingChanged();

private:
    using QObject::QObject;
    std::optional<Request> m_pending;
};

} // namespace pelko

#pragma once
// The mailbox of "show this moment of the transcript" requests: a time link clicked in an AI answer posts one, and
// the view that shows that recording's transcript (the project page, the recording workspace) takes it when it
// hears of the change and clears it. A request for a recording no view shows stays until another replaces it.
// Views react to changes only, never to a request that was waiting before they appeared. Main thread.
#include <QObject>
#include <QUuid>
#include <optional>

class QUrl;

namespace pelko {

class TranscriptJumpBus : public QObject
{
    Q_OBJECT
public:
    struct Request {
        QUuid id; // new for every request, so two jumps to the same moment are two changes
        QUuid projectID;
        double seconds = 0.0;
        bool operator==(const Request &) const = default;
    };

    explicit TranscriptJumpBus(QObject *parent = nullptr) : QObject(parent) {}
    // Made on first use, kept for the life of the process.
    static TranscriptJumpBus &shared();

    const std::optional<Request> &pending() const { return m_pending; }
    // Tells observers only when the value changes.
    void setPending(const std::optional<Request> &request);
    // Posts a new request for `seconds` into the recording `projectID`, replacing any still pending.
    void request(const QUuid &projectID, double seconds);
    // What a click on a link in an answer does: a "pelko-time:" link whose seconds read as a number posts a
    // request for `projectID`; true then. Any other link posts nothing.
    bool openTimeLink(const QUrl &url, const QUuid &projectID);
    // The pending request when it is for `projectID`, which then leaves the bus; none otherwise.
    std::optional<Request> take(const QUuid &projectID);

Q_SIGNALS:
    void pendingChanged();

private:
    std::optional<Request> m_pending;
};

} // namespace pelko

#pragma once
// The hand-over of one question, with the passage it is about, from a place outside the chat (the transcript's
// selection menu, the summary editor's ask action) to the chat page of the same recording, which asks it like a
// typed question. One slot: a new request replaces one no page has taken yet, and a request for a recording whose
// page is not shown waits for that page. Main thread.
#include <QObject>
#include <QString>
#include <QUuid>
#include <optional>

namespace pelko {

class ChatAskBus : public QObject
{
    Q_OBJECT
public:
    struct Request {
        QUuid id = QUuid::createUuid(); // new for every request, so every post is a change
        QUuid projectID;                // the recording whose chat must answer
        QString question;
        std::optional<QString> quote;     // the passage the question is about
        std::optional<double> quoteStart; // seconds into the recording where that passage starts
        bool operator==(const Request &) const = default;
    };

    explicit ChatAskBus(QObject *parent = nullptr) : QObject(parent) {}
    // Made on first use and kept for the life of the process.
    static ChatAskBus &shared();

    const std::optional<Request> &pending() const { return m_pending; }
    // Tells observers only when the value changes.
    void setPending(const std::optional<Request> &request);
    // Puts a new request on the bus, replacing any still pending. The poster then brings the chat page into view
    // (ChatPanelState::showChatPage).
    void post(const QUuid &projectID, const QString &question, const std::optional<QString> &quote,
              std::optional<double> quoteStart);
    // The pending request when it is for `projectID`, which then leaves the bus; otherwise none, and the request
    // stays for the page of its own recording.
    std::optional<Request> take(const QUuid &projectID);

Q_SIGNALS:
    void pendingChanged();

private:
    std::optional<Request> m_pending;
};

} // namespace pelko

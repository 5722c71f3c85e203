#pragma once
// The shared ask bus: a question about a quoted passage handed to the chat side panel, which asks it there.
// Setting `pending` hands one over; observers hear only of a change of request.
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
        QUuid id = QUuid::createUuid();
        QUuid projectID; // the recording
        QString question;
        QString quote;
        std::optional<double> quoteStart; // seconds into the recording where the quote starts
        bool operator==(const Request &) const = default;
    };

    // Main thread; made on first use and kept for the life of the process.
    static ChatAskBus &shared();
    explicit ChatAskBus(QObject *parent = nullptr) : QObject(parent) {}

    const std::optional<Request> &pending() const { return m_pending; }
    void setPending(const std::optional<Request> &request);

Q_SIGNALS:
    void pendingChanged();

private:
    std::optional<Request> m_pending;
};

} // namespace pelko

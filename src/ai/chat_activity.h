#pragma once
// Which recordings have a chat question in flight and what the last finished question brought back, shared by
// every chat page, also by one opened after the question left. Main thread.
//
// Every ask holds a ticket. Deleting a recording's history starts a new generation for it: a result whose ticket
// is from an older generation belongs to a conversation the user threw away and is not stored, and only the ask
// that marked a recording busy may clear that mark, so a late result never ends a newer question's busy state.
#include "model/chat_turn.h"

#include <QHash>
#include <QObject>
#include <QUuid>
#include <optional>

namespace pelko {

class ChatActivity : public QObject
{
    Q_OBJECT
public:
    struct Ticket {
        QUuid recordingID;
        quint64 ask = 0;
        quint64 generation = 0;
        bool operator==(const Ticket &) const = default;
    };

    // Made on first use and kept for the life of the process.
    static ChatActivity &shared();
    explicit ChatActivity(QObject *parent = nullptr) : QObject(parent) {}

    bool isPending(const QUuid &recordingID) const { return m_pending.contains(recordingID); }
    // The answer or failure stored by the recording's last finished question.
    std::optional<ChatTurn> arrived(const QUuid &recordingID) const;

    // A question leaves: the last arrival is forgotten and the recording is busy until this ask finishes.
    Ticket begin(const QUuid &recordingID);
    // The ask's result was stored (`turn`) or dropped (none). Clears the busy mark only when this ask set it.
    void finish(const Ticket &ticket, const std::optional<ChatTurn> &turn);
    // No history deletion happened since the ask began.
    bool isCurrent(const Ticket &ticket) const;
    // The recording's history was deleted: not busy, nothing arrived, and asks begun until now are stale.
    void forget(const QUuid &recordingID);

Q_SIGNALS:
    void changed(const QUuid &recordingID);

private:
    // Recording id -> the ask that made it busy.
    QHash<QUuid, quint64> m_pending;
    QHash<QUuid, ChatTurn> m_arrived;
    QHash<QUuid, quint64> m_generation;
    quint64 m_lastAsk = 0;
};

} // namespace pelko

#pragma once
// The inbox of the maker's messages: the unread count the window shows and the refresh that keeps it current.
// The server's message list is not fetched in this build yet; without a session the count is 0. One process-wide
// instance. Main thread only.
#include <QCoroTask>
#include <QObject>

namespace pelko {

class InboxStore : public QObject
{
    Q_OBJECT
public:
    static InboxStore &shared();

    int unreadCount() const { return m_unreadCount; }
    bool isLoaded() const { return m_loaded; }

    // Empties the inbox, as for another account.
    void reset();
    // Without a session the unread count is 0.
    QCoro::Task<> refreshUnread();

Q_SIGNALS:
    void unreadCountChanged(int count);

private:
    InboxStore() = default;
    void setUnreadCount(int count);

    int m_unreadCount = 0;
    bool m_loaded = false;
};

} // namespace pelko

#include "notices/inbox_store.h"

#include "account/account_session.h"

namespace pelko {

InboxStore &InboxStore::shared()
{
    static InboxStore inbox;
    return inbox;
}

void InboxStore::reset()
{
    setUnreadCount(0);
    m_loaded = false;
}

QCoro::Task<> InboxStore::refreshUnread()
{
    if (!AccountSession::storedToken())
        setUnreadCount(0);
    co_return;
}

void InboxStore::setUnreadCount(int count)
{
    if (m_unreadCount == count)
        return;
    m_unreadCount = count;
    Q_EMIT unreadCountChanged(count);
}

} // namespace pelko

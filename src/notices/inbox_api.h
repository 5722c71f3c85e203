#pragma once
// The client of the maker's in-app messages: the list, the unread count, read marks and deletion. Each call takes
// the session token and goes through the account client's shared request (identification headers, bearer token,
// compact JSON body, 20-second time-out on the process clock, no redirects). A refusal is read by its status and
// error code only, and a 404 always means the service is not there. A plain value that keeps no state between
// calls; requests run on the main thread.
#include "account/account_api.h"
#include "notices/inbox_message.h"

#include <QByteArray>
#include <QCoroTask>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <optional>

namespace pelko {

class InboxAPI
{
public:
    // The maker's API, at the address of apiBaseURL().
    InboxAPI();
    explicit InboxAPI(QString baseURL);
    const QString &baseURL() const { return m_baseURL; }

    // The number of unread messages; 0 for a reply that does not read as {"unread": integer}.
    QCoro::Task<AccountResult<int>> unreadCount(QString token) const;
    // All messages in the server's order; `unexpected` when the reply does not read whole.
    QCoro::Task<AccountResult<QList<InboxMessage>>> list(QString token) const;
    QCoro::Task<AccountDone> markRead(QList<qint64> ids, QString token) const;
    QCoro::Task<AccountDone> markAllRead(QString token) const;
    QCoro::Task<AccountDone> deleteMessages(QList<qint64> ids, QString token) const;

    // The shared request: `path` appended to the base URL's path; the reply's bytes for a 2xx answer.
    QCoro::Task<AccountResult<QByteArray>> send(QByteArray method, QString path, std::optional<QJsonObject> body,
                                                QString token) const;

    // The list reply {"items": [...], "unread": n}, every message read whole, dates that do not read taken as
    // `now`; nothing when any of it does not read.
    static std::optional<QList<InboxMessage>> decodePage(const QByteArray &body, Date now);
    // The count reply {"unread": n}; 0 when it does not read.
    static int decodeCount(const QByteArray &body);

private:
    QString m_baseURL;
};

} // namespace pelko

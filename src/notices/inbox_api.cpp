/*
 * Counts, lists, marks as read and deletes the messages of an account's inbox on the server. The
 * public calls choose a route and a body, pass them with the caller's token to send(), which runs
 * them through the account client, and then turn the reply into a result. A failed request comes
 * back as an error in that result. The two decoders differ in strictness: an unreadable page is an
 * error, an unreadable count is simply 0.
 */
#include "notices/inbox_api.h"

#include "account/account_reply.h"
#include "core/clock.h"
#include "core/json_value.h"
#include "core/json_whole.h"

#include <QJsonArray>
#include <limits>

using namespace Qt::StringLiterals;

namespace pelko {

namespace inbox_api_detail {

// The ids 3 and 7 give {"ids":[3,7]}. An empty list gives an empty array, and the request is still
// sent.
QJsonObject idsBody(const QList<qint64> &ids)
{
    QJsonArray array;
    for (const qint64 id : ids)
        array.append(id);
    return QJsonObject{{u"ids"_s, array}};
}

// How the inbox reads a refusal: by status and code alone, except that a missing route is a missing service.
AccountError refusal(int status, const std::optional<QString> &code)
{
    // Tested before the code is looked at, so whatever code a 404 carries is ignored.
    if (status == 404)
        return AccountError::serverBusy();
    return AccountError::fromStatus(status, code);
}

} // namespace inbox_api_detail

InboxAPI::InboxAPI()
    : m_baseURL(AccountAPI().baseURL())
{
}

InboxAPI::InboxAPI(QString baseURL)
    : m_baseURL(std::move(baseURL))
{
}

QCoro::Task<AccountResult<QByteArray>> InboxAPI::send(QByteArray method, QString path, std::optional<QJsonObject> body,
                                                      QString token) const
{
    // The account client checks the base URL with the network policy before anything is sent.
    const AccountAPI account(m_baseURL);
    AccountRequest request{.method = std::move(method),
                           .path = std::move(path),
                           .body = std::move(body),
                           .token = std::move(token),
                           .refusal = inbox_api_detail::refusal};
    // `account` and the task live in this coroutine's frame, which lasts until the answer is in,
    // so the client outlives the request it is running.
    QCoro::Task<AccountResult<QByteArray>> sending = account.send(std::move(request));
    AccountResult<QByteArray> reply = co_await std::move(sending);
    co_return reply;
}

QCoro::Task<AccountResult<int>> InboxAPI::unreadCount(QString token) const
{
    QCoro::Task<AccountResult<QByteArray>> sending =
        send("GET", u"/v1/notifications/unread-count"_s, std::nullopt, std::move(token));
    const AccountResult<QByteArray> reply = co_await std::move(sending);
    if (!reply.value)
        co_return AccountResult<int>{std::unexpected(reply.value.error())};
    // Once a reply has arrived this call succeeds, even if the body holds no readable count.
    co_return AccountResult<int>{decodeCount(*reply.value)};
}

QCoro::Task<AccountResult<QList<InboxMessage>>> InboxAPI::list(QString token) const
{
    QCoro::Task<AccountResult<QByteArray>> sending =
        send("GET", u"/v1/notifications"_s, std::nullopt, std::move(token));
    const AccountResult<QByteArray> reply = co_await std::move(sending);
    if (!reply.value)
        co_return AccountResult<QList<InboxMessage>>{std::unexpected(reply.value.error())};
    std::optional<QList<InboxMessage>> page = decodePage(*reply.value, Clock::shared().now());
    // Reported as an error so that the caller can tell an unreadable page from an empty inbox.
    if (!page)
        co_return AccountResult<QList<InboxMessage>>{std::unexpected(AccountError(AccountError::unexpected))};
    co_return AccountResult<QList<InboxMessage>>{std::move(*page)};
}

QCoro::Task<AccountDone> InboxAPI::markRead(QList<qint64> ids, QString token) const
{
    QCoro::Task<AccountResult<QByteArray>> sending =
        send("POST", u"/v1/notifications/read"_s, inbox_api_detail::idsBody(ids), std::move(token));
    const AccountResult<QByteArray> reply = co_await std::move(sending);
    co_return accountDone(reply);
}

QCoro::Task<AccountDone> InboxAPI::markAllRead(QString token) const
{
    // The same route as markRead; only the body, "all" in place of "ids", tells the two apart.
    QCoro::Task<AccountResult<QByteArray>> sending =
        send("POST", u"/v1/notifications/read"_s, QJsonObject{{u"all"_s, true}}, std::move(token));
    const AccountResult<QByteArray> reply = co_await std::move(sending);
    co_return accountDone(reply);
}

QCoro::Task<AccountDone> InboxAPI::deleteMessages(QList<qint64> ids, QString token) const
{
    QCoro::Task<AccountResult<QByteArray>> sending =
        send("POST", u"/v1/notifications/delete"_s, inbox_api_detail::idsBody(ids), std::move(token));
    const AccountResult<QByteArray> reply = co_await std::move(sending);
    co_return accountDone(reply);
}

std::optional<QList<InboxMessage>> InboxAPI::decodePage(const QByteArray &body, Date now)
{
    const std::optional<QJsonValue> json = replyJson(body);
    if (!json || !json->isObject())
        return std::nullopt;
    const QJsonObject page = json->toObject();
    // "unread" is part of the page's form, though the count used comes from its own call.
    if (!jsonInteger(page.value(u"unread"_s)))
        return std::nullopt;
    // The items of a page are all read against the same `now`, so none is judged by a later moment
    // than another.
    return readWholeList<InboxMessage>(page.value(u"items"_s),
                                       [now](const QJsonValue &item) { return InboxMessage::fromJson(item, now); });
}

int InboxAPI::decodeCount(const QByteArray &body)
{
    const std::optional<QJsonValue> json = replyJson(body);
    // toObject() on JSON that is no object gives an empty one, so a body such as [] has no
    // "unread" and ends as 0.
    const std::optional<qint64> count = json ? jsonInteger(json->toObject().value(u"unread"_s)) : std::nullopt;
    // Checked before narrowing to int: 3000000000 is above the largest 32-bit value and gives 0,
    // not the limit. A negative count within range is passed on as it is.
    if (!count || *count < std::numeric_limits<int>::min() || *count > std::numeric_limits<int>::max())
        return 0;
    return int(*count);
}

} // namespace pelko

/*
 * Turns each calendar request into a method, path and JSON body, hands it to the account client
 * and decodes the reply. The requests for status, connect, disconnect and settings go through one
 * shared sending step, so the base URL and the mapping of refusals are set in a single place. A
 * refused or failed request passes its error on unchanged, while a successful reply that does not
 * read becomes the "unexpected" error. Decoding is kept in static functions without network
 * access, which read the body through small record readers.
 */
#include "events/calendar_api.h"

#include "account/account_json_reader.h"
#include "account/account_reply.h"

#include <QJsonValue>

using namespace Qt::StringLiterals;

namespace pelko {

namespace calendar_api_detail {

// Every key is asked of one reader, and finish() gives the verdict at the end, so no field needs a
// check of its own here. "available" and "connected" are required; the other keys may be absent
// and then stay none.
AccountDecoding<GoogleCalendarStatus> readStatus(const QJsonObject &object, AccountDateRule rule)
{
    AccountJsonReader reader(object, rule);
    GoogleCalendarStatus status;
    status.available = reader.requiredBool(u"available"_s);
    status.connected = reader.requiredBool(u"connected"_s);
    status.email = reader.optionalText(u"email"_s);
    status.status = reader.optionalText(u"status"_s);
    status.lastSyncAt = reader.optionalText(u"last_sync_at"_s);
    status.lastError = reader.optionalText(u"last_error"_s);
    status.autoRemind = reader.optionalBool(u"auto_remind"_s);
    return reader.finish(status);
}

// The record sits one level down, under "google", and is read by readStatus. A reply without that
// key is still a good reply and yields none, which callers must keep apart from a reply that does
// not read.
AccountDecoding<std::optional<GoogleCalendarStatus>> readStatusBody(const QJsonObject &object, AccountDateRule rule)
{
    AccountJsonReader reader(object, rule);
    std::optional<GoogleCalendarStatus> google =
        reader.optionalRecord<GoogleCalendarStatus>(u"google"_s, &calendar_api_detail::readStatus);
    return reader.finish(google);
}

AccountDecoding<QString> readConnectBody(const QJsonObject &object, AccountDateRule rule)
{
    AccountJsonReader reader(object, rule);
    QString url = reader.requiredText(u"url"_s);
    return reader.finish(url);
}

// {"time_zone", "auto_remind"}: what the connect and settings requests tell the server.
QJsonObject settingsBody(const QString &timeZone, bool autoRemind)
{
    // Connect and settings send the same two keys, so both build their body here and cannot drift
    // apart.
    return QJsonObject{{u"time_zone"_s, timeZone}, {u"auto_remind"_s, autoRemind}};
}

} // namespace calendar_api_detail

// Takes the address from a default account client, so both clients follow the same configuration.
CalendarAPI::CalendarAPI()
    : m_baseURL(AccountAPI().baseURL())
{
}

CalendarAPI::CalendarAPI(QString baseURL)
    : m_baseURL(std::move(baseURL))
{
}

// The parameters are taken by value because the coroutine may suspend: its frame then owns the
// method, path, body and token until the reply is in. The account client is a local for the same
// reason and outlives the request it started.
QCoro::Task<AccountResult<QByteArray>> CalendarAPI::send(QByteArray method, QString path,
                                                         std::optional<QJsonObject> body, QString token) const
{
    // The account client checks the base URL with the network policy before anything is sent.
    const AccountAPI account(m_baseURL);
    // Any refusal goes through AccountError::fromStatus, so all calendar requests report errors in
    // the same way.
    AccountRequest request{.method = std::move(method),
                           .path = std::move(path),
                           .body = std::move(body),
                           .token = std::move(token),
                           .refusal = &AccountError::fromStatus};
    QCoro::Task<AccountResult<QByteArray>> sending = account.send(std::move(request));
    AccountResult<QByteArray> reply = co_await std::move(sending);
    co_return reply;
}

// The two layers of optional mean different things. An empty outer one says the body could not be
// read; a filled outer one holding none says the server answered and has no Google connection to
// report. Flattening them would show a broken reply as "not connected".
std::optional<std::optional<GoogleCalendarStatus>> CalendarAPI::decodeStatus(const QByteArray &body)
{
    const std::optional<QJsonValue> json = replyJson(body);
    if (!json)
        return std::nullopt;
    AccountDecoding<std::optional<GoogleCalendarStatus>> decoded =
        readReplyObject<std::optional<GoogleCalendarStatus>>(*json, &calendar_api_detail::readStatusBody);
    if (!decoded)
        return std::nullopt;
    return std::move(*decoded);
}

std::optional<QUrl> CalendarAPI::decodeConnect(const QByteArray &body)
{
    const std::optional<QJsonValue> json = replyJson(body);
    if (!json)
        return std::nullopt;
    const AccountDecoding<QString> text = readReplyObject<QString>(*json, &calendar_api_detail::readConnectBody);
    if (!text)
        return std::nullopt;
    // The address keeps its scheme as the server wrote it; parsing would lower-case it, and only "https" written
    // that way is taken.
    if (!text->startsWith(u"https:"_s))
        return std::nullopt;
    // StrictMode makes malformed text an invalid URL; the default tolerant mode would try to
    // repair it and yield an address the server did not write.
    const QUrl url(*text, QUrl::StrictMode);
    if (!url.isValid())
        return std::nullopt;
    return url;
}

QCoro::Task<AccountResult<std::optional<GoogleCalendarStatus>>> CalendarAPI::status(QString token) const
{
    using Result = AccountResult<std::optional<GoogleCalendarStatus>>;
    QCoro::Task<AccountResult<QByteArray>> sending =
        send("GET", QString::fromLatin1(kStatusPath), std::nullopt, std::move(token));
    const AccountResult<QByteArray> reply = co_await std::move(sending);
    if (!reply.value)
        co_return Result{std::unexpected(reply.value.error())};
    // The outer layer is tested and then removed; the inner one goes to the caller as it is, so
    // none here is a success without a connection.
    std::optional<std::optional<GoogleCalendarStatus>> decoded = decodeStatus(*reply.value);
    if (!decoded)
        co_return Result{std::unexpected(AccountError(AccountError::unexpected))};
    co_return Result{std::move(*decoded)};
}

// Asks the server to begin the connection and returns the address it answers with. Nothing is
// opened here, and success does not yet mean that the calendar is connected; status() tells that.
QCoro::Task<AccountResult<QUrl>> CalendarAPI::connect(QString token, QString timeZone, bool autoRemind) const
{
    QCoro::Task<AccountResult<QByteArray>> sending =
        send("POST", QString::fromLatin1(kConnectPath), calendar_api_detail::settingsBody(timeZone, autoRemind),
             std::move(token));
    const AccountResult<QByteArray> reply = co_await std::move(sending);
    if (!reply.value)
        co_return AccountResult<QUrl>{std::unexpected(reply.value.error())};
    std::optional<QUrl> url = decodeConnect(*reply.value);
    if (!url)
        co_return AccountResult<QUrl>{std::unexpected(AccountError(AccountError::unexpected))};
    co_return AccountResult<QUrl>{std::move(*url)};
}

QCoro::Task<AccountDone> CalendarAPI::disconnect(QString token, bool deleteCalendar) const
{
    // The flag is sent in both cases, so false is an explicit request to keep the calendar and not
    // a missing key.
    QJsonObject body{{u"delete_calendar"_s, deleteCalendar}};
    QCoro::Task<AccountResult<QByteArray>> sending =
        send("POST", QString::fromLatin1(kDisconnectPath), std::move(body), std::move(token));
    const AccountResult<QByteArray> reply = co_await std::move(sending);
    // The reply's body is not decoded: accountDone reduces the result to done or error.
    co_return accountDone(reply);
}

QCoro::Task<AccountDone> CalendarAPI::updateSettings(QString token, QString timeZone, bool autoRemind) const
{
    QCoro::Task<AccountResult<QByteArray>> sending =
        send("POST", QString::fromLatin1(kSettingsPath), calendar_api_detail::settingsBody(timeZone, autoRemind),
             std::move(token));
    const AccountResult<QByteArray> reply = co_await std::move(sending);
    co_return accountDone(reply);
}

} // namespace pelko

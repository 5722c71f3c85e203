#include "sync/sync_api.h"

#include "account/transport_error.h"
#include "core/clock.h"
#include "platform/network_policy.h"
#include "sync/sync_wire.h"
#include "platform/pending_reply.h"

#include <QCoroFuture>
#include <QCoroNetworkReply>
#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>
#include <QMutexLocker>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimeZone>
#include <QUrl>
#include <QtConcurrent/qtconcurrentrun.h>
#include <cmath>
#include <memory>

using namespace Qt::StringLiterals;

namespace pelko {

namespace sync_api_detail {

// A smaller difference is taken for the time the reply spent travelling.
constexpr double kClockTolerance = 5.0;

// "Sun, 06 Nov 1994 08:49:37 GMT", the one form servers send.
std::optional<Date> httpDate(const QByteArray &header)
{
    QString text = QString::fromLatin1(header).trimmed();
    if (!text.endsWith(u" GMT"_s))
        return std::nullopt;
    text.chop(4);
    QDateTime parsed = QLocale::c().toDateTime(text, u"ddd, dd MMM yyyy HH:mm:ss"_s);
    if (!parsed.isValid())
        return std::nullopt;
    parsed.setTimeZone(QTimeZone::utc());
    return Date::fromUnixSeconds(double(parsed.toSecsSinceEpoch()));
}

// The root without any "/" at either end, followed by the path as given.
std::optional<QUrl> joinedURL(const QUrl &root, const QString &path)
{
    QString text = root.toString();
    while (text.endsWith(u'/'))
        text.chop(1);
    while (text.startsWith(u'/'))
        text.remove(0, 1);
    const QUrl url(text + path, QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty())
        return std::nullopt;
    return url;
}

SyncAPI::Error refusal(int status, const QByteArray &body)
{
    if (status == 409) {
        // A 409 whose body names no readable item is no conflict the caller could settle.
        if (std::optional<SyncAPI::Conflict> conflict = SyncAPI::Conflict::decode(body); conflict && conflict->item)
            return SyncAPI::Failure{SyncAPI::Failure::conflict, std::move(conflict->item)};
    }
    if (status == 413)
        return SyncAPI::Failure{SyncAPI::Failure::tooLarge, std::nullopt};
    const std::optional<SyncAPI::ErrorBody> error = SyncAPI::ErrorBody::decode(body);
    const std::optional<QString> code = error && error->error ? error->error->code : std::nullopt;
    return AccountError::fromStatus(status, code);
}

// A reply body read on the pool: a page of the change feed or the index of a large library is tens of megabytes,
// and reading it here would hold the window for a second or more.
template<typename T>
QCoro::Task<std::optional<T>> decodedOnPool(QByteArray body, std::optional<T> (*decode)(QByteArray))
{
    // The body is handed on, not copied: a reader that takes it may give its memory back as it goes.
    QFuture<std::optional<T>> reading =
        QtConcurrent::run([body = std::move(body), decode]() mutable { return decode(std::move(body)); });
    co_await reading;
    // Taken out of the future, not copied: the copy the future kept (with its watcher, deleted later) was the
    // last owner of the reply's items, and freed all of them on this thread once the page was applied.
    co_return reading.takeResult();
}

} // namespace sync_api_detail

double SyncAPI::ClockState::offset() const
{
    QMutexLocker locker(&m_lock);
    return m_offset;
}

bool SyncAPI::ClockState::isKnown() const
{
    QMutexLocker locker(&m_lock);
    return m_known;
}

std::optional<Date> SyncAPI::ClockState::serverNow() const
{
    double offset = 0.0;
    {
        QMutexLocker locker(&m_lock);
        if (!m_known)
            return std::nullopt;
        offset = m_offset;
    }
    return Clock::shared().now().addingTimeInterval(offset);
}

Date SyncAPI::ClockState::serverTime(Date date) const
{
    return date.addingTimeInterval(offset());
}

void SyncAPI::ClockState::recordServerDate(const QByteArray &dateHeader, Date requestStart, Date replyTime)
{
    const std::optional<Date> server = sync_api_detail::httpDate(dateHeader);
    if (!server)
        return;
    double raw = 0.0;
    if (*server > replyTime)
        raw = server->timeIntervalSince(replyTime);
    else if (*server < requestStart)
        raw = server->timeIntervalSince(requestStart);
    QMutexLocker locker(&m_lock);
    m_offset = std::abs(raw) > sync_api_detail::kClockTolerance ? raw : 0.0;
    m_known = true;
}

void SyncAPI::ClockState::reset()
{
    QMutexLocker locker(&m_lock);
    m_offset = 0.0;
    m_known = false;
}

SyncAPI::ClockState &SyncAPI::clock()
{
    static ClockState state;
    return state;
}

QCoro::Task<SyncAPI::Result<QByteArray>> SyncAPI::send(QString method, QString path, std::optional<QByteArray> body,
                                                       QString token) const
{
    // The request works on copies, so the value it was called on may go away meanwhile.
    return sendTo(m_baseURL, std::move(method), std::move(path), std::move(body), std::move(token));
}

QCoro::Task<SyncAPI::Result<QByteArray>> SyncAPI::sendTo(QString baseURL, QString method, QString path,
                                                         std::optional<QByteArray> body, QString token)
{
    using namespace sync_api_detail;
    const auto fail = [](Error error) { return Result<QByteArray>{std::unexpected(std::move(error))}; };

    const auto checked = NetworkPolicy::checkedURL(baseURL);
    if (!checked)
        co_return fail(AccountError(AccountError::serverUnavailable));
    const std::optional<QUrl> url = joinedURL(*checked, path);
    if (!url)
        co_return fail(AccountError(AccountError::unexpected));

    const QByteArray bearer = "Bearer " + token.toUtf8();
    // A token that could break the header block is refused before anything is sent.
    if (!isHeaderValueSafe(bearer))
        co_return fail(AccountError(AccountError::unexpected));

    QNetworkRequest request(*url);
    addMakerIdentificationHeaders(request);
    request.setRawHeader("Accept", "application/json");
    request.setRawHeader("Authorization", bearer);
    if (body)
        request.setRawHeader("Content-Type", "application/json");

    const Date started = Clock::shared().now();
    PendingReply reply(
        body ? NetworkPolicy::session().sendCustomRequest(request, method.toLatin1(), *body)
             : NetworkPolicy::session().sendCustomRequest(request, method.toLatin1(),
                                                          static_cast<QIODevice *>(nullptr)));
    QNetworkReply *const pending = reply.get();
    std::unique_ptr<ScheduledCall> timeout = Clock::shared().callAfter(
        std::chrono::seconds(kTimeoutSeconds), pending, [pending] { abortReply(pending); });
    co_await pending;
    timeout.reset();

    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    // A transfer cut off after the status line (a dropped connection, the time-out) failed as a whole.
    const bool cutOff = reply->error() != QNetworkReply::NoError && reply->error() < QNetworkReply::ContentAccessDenied;
    if (!status.isValid() || cutOff)
        co_return fail(transportFailureError(reply->error()));
    // Every reply teaches the clock, whatever its status.
    clock().recordServerDate(reply->rawHeader("Date"), started, Clock::shared().now());
    const QByteArray replyBody = reply->readAll();
    if (status.toInt() >= 200 && status.toInt() <= 299)
        co_return Result<QByteArray>{replyBody};
    co_return fail(refusal(status.toInt(), replyBody));
}

QCoro::Task<SyncAPI::Result<SyncAPI::FetchPage>> SyncAPI::fetch(QString token, QString kind, QStringList ids) const
{
    return fetchFrom(m_baseURL, std::move(token), std::move(kind), std::move(ids));
}

QCoro::Task<SyncAPI::Result<SyncAPI::FetchPage>> SyncAPI::fetchFrom(QString baseURL, QString token, QString kind,
                                                                    QStringList ids)
{
    QJsonArray refs;
    for (const QString &id : ids.mid(0, kFetchLimit))
        refs.append(FetchRef{kind, id}.toJson());
    const QByteArray body = QJsonDocument(QJsonObject{{u"items"_s, refs}}).toJson(QJsonDocument::Compact);
    const SyncAPI api(std::move(baseURL));
    auto sending = api.send(u"POST"_s, u"/v1/sync/fetch"_s, body, std::move(token));
    Result<QByteArray> reply = co_await std::move(sending);
    if (!reply.value)
        co_return Result<FetchPage>{std::unexpected(reply.value.error())};
    auto reading = sync_api_detail::decodedOnPool<FetchPage>(
        std::move(*reply.value), +[](QByteArray body) { return FetchPage::decode(body); });
    std::optional<FetchPage> page = co_await std::move(reading);
    if (!page)
        co_return Result<FetchPage>{std::unexpected(Error(AccountError(AccountError::unexpected)))};
    co_return Result<FetchPage>{std::move(*page)};
}

template<typename T>
QCoro::Task<SyncAPI::Result<T>> SyncAPI::getFrom(QString baseURL, QString path, QString token,
                                                 std::optional<T> (*decode)(QByteArray))
{
    const SyncAPI api(std::move(baseURL));
    auto sending = api.send(u"GET"_s, std::move(path), std::nullopt, std::move(token));
    Result<QByteArray> reply = co_await std::move(sending);
    if (!reply.value)
        co_return Result<T>{std::unexpected(reply.value.error())};
    auto reading = sync_api_detail::decodedOnPool<T>(std::move(*reply.value), decode);
    std::optional<T> decoded = co_await std::move(reading);
    if (!decoded)
        co_return Result<T>{std::unexpected(Error(AccountError(AccountError::unexpected)))};
    co_return Result<T>{std::move(*decoded)};
}

QCoro::Task<SyncAPI::Result<QList<SyncAPI::IndexItem>>> SyncAPI::index(QString token) const
{
    auto getting = getFrom<IndexPage>(m_baseURL, u"/v1/sync/index"_s, std::move(token),
                                      +[](QByteArray body) { return IndexPage::decode(body); });
    Result<IndexPage> page = co_await std::move(getting);
    if (!page.value)
        co_return Result<QList<IndexItem>>{std::unexpected(page.value.error())};
    co_return Result<QList<IndexItem>>{std::move(page.value->items)};
}

QCoro::Task<SyncAPI::Result<SyncAPI::Page>> SyncAPI::changes(QString token, qint64 since) const
{
    return getFrom<Page>(m_baseURL, u"/v1/sync/changes?since="_s + QString::number(since), std::move(token),
                         &Page::decodeTaking);
}

QString SyncAPI::itemPath(const QString &kind, const QString &id)
{
    return u"/v1/sync/items/"_s + QString::fromLatin1(QUrl::toPercentEncoding(kind)) + u'/'
           + QString::fromLatin1(QUrl::toPercentEncoding(id));
}

QCoro::Task<SyncAPI::Result<qint64>> SyncAPI::put(QString token, QString kind, QString id, Date modifiedAt,
                                                  bool deleted, std::optional<JsonValue> data) const
{
    std::optional<QByteArray> body = SyncPutBody{modifiedAt, deleted, std::move(data)}.encode();
    return putTo(m_baseURL, std::move(token), itemPath(kind, id), std::move(body));
}

QCoro::Task<SyncAPI::Result<qint64>> SyncAPI::putTo(QString baseURL, QString token, QString path,
                                                    std::optional<QByteArray> body)
{
    // A payload the coder cannot write (a number JSON cannot hold) is never sent.
    if (!body)
        co_return Result<qint64>{std::unexpected(Error(AccountError(AccountError::unexpected)))};
    const SyncAPI api(std::move(baseURL));
    auto sending = api.send(u"PUT"_s, std::move(path), std::move(body), std::move(token));
    const Result<QByteArray> reply = co_await std::move(sending);
    if (!reply.value)
        co_return Result<qint64>{std::unexpected(reply.value.error())};
    const std::optional<SyncRev> rev = SyncRev::decode(*reply.value);
    co_return Result<qint64>{rev ? rev->rev : 0};
}

} // namespace pelko

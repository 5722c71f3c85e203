#include "sync/sync_api.h"

#include "core/clock.h"
#include "platform/network_policy.h"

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
#include <cmath>

using namespace Qt::StringLiterals;

namespace pelko {

namespace sync_api_detail {

// A smaller difference is taken for the time the reply spent travelling.
constexpr double kClockTolerance = 5.0;
constexpr int kRequestTimeoutMs = 60000;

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

std::optional<Date> wireDate(const QJsonValue &value)
{
    if (!value.isString())
        return std::nullopt;
    const QDateTime parsed = QDateTime::fromString(value.toString(), Qt::ISODateWithMs);
    // The wire form always carries a zone; a time without one is not the wire form.
    if (!parsed.isValid() || parsed.timeSpec() == Qt::LocalTime)
        return std::nullopt;
    return Date::fromUnixSeconds(double(parsed.toMSecsSinceEpoch()) / 1000.0);
}

} // namespace sync_api_detail

std::optional<SyncAPI::Item> SyncAPI::Item::fromJson(const QJsonValue &value)
{
    const QJsonObject object = value.toObject();
    const QJsonValue kind = object.value(u"kind"_s);
    const QJsonValue id = object.value(u"id"_s);
    const QJsonValue rev = object.value(u"rev"_s);
    const QJsonValue deleted = object.value(u"deleted"_s);
    if (!value.isObject() || !kind.isString() || !id.isString() || !rev.isDouble()
        || rev.toDouble() != std::trunc(rev.toDouble()))
        return std::nullopt;
    if (!deleted.isUndefined() && !deleted.isNull() && !deleted.isBool())
        return std::nullopt;
    Item item;
    item.kind = kind.toString();
    item.id = id.toString();
    item.rev = qint64(rev.toDouble());
    item.modifiedAt = sync_api_detail::wireDate(object.value(u"modified_at"_s));
    item.deleted = deleted.toBool(false);
    const QJsonValue data = object.value(u"data"_s);
    if (!data.isUndefined() && !data.isNull()) {
        // Any JSON value may be a payload; a document holds only arrays and objects, so the value is written as
        // the one element of an array and the brackets are cut off.
        const QByteArray wrapped = QJsonDocument(QJsonArray{data}).toJson(QJsonDocument::Compact);
        item.data = wrapped.mid(1, wrapped.size() - 2);
    }
    return item;
}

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

QCoro::Task<AsyncResult<SyncAPI::FetchPage, SyncAPI::Failure>> SyncAPI::fetch(QString token, QString kind,
                                                                               QStringList ids, QUrl baseURL)
{
    using Result = AsyncResult<FetchPage, Failure>;
    const auto checked = NetworkPolicy::checkedURL(baseURL.toString());
    if (!checked)
        co_return Result{std::unexpected(Failure::transport)};
    QString base = checked->toString();
    while (base.endsWith(u'/'))
        base.chop(1);
    const QUrl url(base + u"/v1/sync/fetch"_s);

    QJsonArray refs;
    for (const QString &id : ids.mid(0, kFetchLimit))
        refs.append(QJsonObject{{u"kind"_s, kind}, {u"id"_s, id}});
    const QByteArray body = QJsonDocument(QJsonObject{{u"items"_s, refs}}).toJson(QJsonDocument::Compact);

    QNetworkRequest request(url);
    request.setTransferTimeout(sync_api_detail::kRequestTimeoutMs);
    request.setRawHeader("X-Pelko-Platform", "macOS");
    request.setRawHeader("X-Pelko-Plan-Codes", "2");
    request.setRawHeader("Accept", "application/json");
    request.setRawHeader("Authorization", "Bearer " + token.toUtf8());
    request.setHeader(QNetworkRequest::ContentTypeHeader, u"application/json"_s);

    const Date started = Clock::shared().now();
    std::unique_ptr<QNetworkReply> reply(co_await NetworkPolicy::session().post(request, body));
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (!status.isValid())
        co_return Result{std::unexpected(Failure::transport)};
    // Every reply teaches the clock, whatever its status.
    clock().recordServerDate(reply->rawHeader("Date"), started, Clock::shared().now());
    if (status.toInt() < 200 || status.toInt() > 299)
        co_return Result{std::unexpected(Failure::http)};

    const QJsonDocument document = QJsonDocument::fromJson(reply->readAll());
    const QJsonValue items = document.object().value(u"items"_s);
    if (!items.isArray())
        co_return Result{std::unexpected(Failure::decoding)};
    FetchPage page;
    for (const QJsonValue &value : items.toArray()) {
        std::optional<Item> item = Item::fromJson(value);
        if (!item) // one bad item makes the whole reply unreadable
            co_return Result{std::unexpected(Failure::decoding)};
        page.items.append(std::move(*item));
    }
    const QJsonArray missing = document.object().value(u"missing"_s).toArray();
    for (const QJsonValue &value : missing) {
        const QJsonValue refKind = value.toObject().value(u"kind"_s);
        const QJsonValue refID = value.toObject().value(u"id"_s);
        if (!refKind.isString() || !refID.isString()) { // lenient: an unreadable list reads as empty
            page.missing.clear();
            break;
        }
        page.missing.append(FetchRef{refKind.toString(), refID.toString()});
    }
    co_return Result{std::move(page)};
}

} // namespace pelko

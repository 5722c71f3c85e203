/*
 * Sends the live-session requests and sorts each outcome into a reply body, an offline or
 * unavailable error, or a refusal with its code. send() takes the token through cachedToken(), so
 * requests close together share one storage read. A 401 answer drops that token and asks for an
 * account check through a notification. The token, the time of the last check and the device id
 * sit in one process-wide state without a lock, which relies on calls coming from one thread.
 */
#include "live/live_api.h"

#include "account/account_session.h"
#include "core/clock.h"
#include "core/notification_hub.h"
#include "core/settings.h"
#include "platform/api_base_url.h"
#include "platform/network_policy.h"

#include <QCoroNetworkReply>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QStringList>
#include <QUrl>
#include <QUuid>

using namespace Qt::StringLiterals;

namespace pelko {

namespace live_api_detail {

constexpr Milliseconds kTokenFreshFor{30000};
constexpr Milliseconds kAccountCheckEvery{60000};

struct State {
    std::optional<std::pair<QString, Milliseconds>> tokenCache;
    std::optional<Milliseconds> lastAccountCheck;
    std::optional<QString> deviceID;
};

State &state()
{
    static State shared;
    return shared;
}

} // namespace live_api_detail

QString LiveAPI::query(const QMap<QString, QString> &pairs)
{
    // QMap iterates its keys in ascending order. An empty value is still written after "=", as servers expect.
    QStringList items;
    for (auto it = pairs.cbegin(); it != pairs.cend(); ++it)
        items.append(QString::fromLatin1(QUrl::toPercentEncoding(it.key()) + '=' + QUrl::toPercentEncoding(it.value())));
    return items.isEmpty() ? QString() : u"?"_s + items.join(u'&');
}

// Age is measured on the monotonic clock, so changing the wall clock neither extends nor ends it.
// A token read at 10000 ms is returned up to 39999 ms; at 40000 ms its age is no longer below the
// limit and storage is read again. A missing token is not cached, so while signed out each call
// reads storage.
std::optional<QString> LiveAPI::cachedToken()
{
    auto &cache = live_api_detail::state().tokenCache;
    const Milliseconds now = Clock::shared().monotonicNow();
    if (cache && now - cache->second < live_api_detail::kTokenFreshFor)
        return cache->first;
    const std::optional<QString> token = AccountSession::storedToken();
    if (token)
        cache.emplace(*token, now);
    else
        cache.reset();
    return token;
}

void LiveAPI::clearCachedToken()
{
    live_api_detail::state().tokenCache.reset();
}

QString LiveAPI::liveDeviceID()
{
    auto &held = live_api_detail::state().deviceID;
    if (held)
        return *held;
    const QString key = QString::fromLatin1(kLiveDeviceIDKey);
    QString id = Settings::standard().stringValue(key).value_or(QString());
    // An empty stored value counts as none; the new id is written at once, so the next run finds
    // the same one.
    if (id.isEmpty()) {
        id = u"dev-"_s + QUuid::createUuid().toString(QUuid::WithoutBraces).toLower();
        Settings::standard().setString(key, id);
    }
    held = id;
    return id;
}

void LiveAPI::resetForTesting()
{
    live_api_detail::state() = {};
}

void LiveAPI::requestAccountCheck()
{
    auto &last = live_api_detail::state().lastAccountCheck;
    const Milliseconds now = Clock::shared().monotonicNow();
    // The bound is inclusive: a check exactly 60000 ms after the last one is still dropped.
    if (last && now - *last <= live_api_detail::kAccountCheckEvery)
        return;
    // The time is noted before posting, so a receiver whose work leads back here during the post
    // does not cause a second one.
    last = now;
    NotificationHub::shared().post(QString::fromLatin1(kAccountCheckNotification));
}

// A body that is not JSON, or lacks the nested field, falls through the lookups as undefined;
// status 404 then gives "http_404".
QString LiveAPI::refusalCode(int status, const QByteArray &body)
{
    const QJsonValue code = QJsonDocument::fromJson(body).object().value(u"error"_s).toObject().value(u"code"_s);
    return code.isString() ? code.toString() : u"http_"_s + QString::number(status);
}

QCoro::Task<LiveReply> LiveAPI::send(QString method, QString path, std::optional<QJsonObject> body, double timeout)
{
    const std::optional<QString> token = cachedToken();
    if (!token)
        co_return LiveReply{std::unexpected(LiveError::unavailable())};
    const std::optional<QUrl> url = apiEndpointURL(path);
    if (!url)
        co_return LiveReply{std::unexpected(LiveError::unavailable())};

    QNetworkRequest request(*url);
    // The timeout comes in seconds and Qt takes milliseconds: 20.0 becomes 20000.
    request.setTransferTimeout(int(timeout * 1000.0));
    request.setRawHeader("X-Pelko-Platform", "macOS");
    request.setRawHeader(kDeviceModelHeader, NetworkPolicy::deviceModel().toUtf8());
    request.setRawHeader("X-Pelko-Plan-Codes", "2");
    request.setRawHeader("Accept", "application/json");
    request.setRawHeader("Authorization", "Bearer " + token->toUtf8());
    QByteArray payload;
    if (body) {
        request.setRawHeader("Content-Type", "application/json");
        payload = QJsonDocument(*body).toJson(QJsonDocument::Compact);
    }

    QNetworkAccessManager &session = NetworkPolicy::session();
    std::unique_ptr<QNetworkReply> reply(
        co_await session.sendCustomRequest(request, method.toLatin1(), payload));
    // Without a status attribute no HTTP answer arrived at all.
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (!status.isValid())
        co_return LiveReply{std::unexpected(LiveError::offline())};
    const int code = status.toInt();
    const QByteArray answer = reply->readAll();
    if (code >= 200 && code <= 299)
        co_return LiveReply{answer};
    if (code == 429 || code >= 500)
        co_return LiveReply{std::unexpected(LiveError::offline())};
    if (code == 401) {
        clearCachedToken();
        requestAccountCheck();
    }
    co_return LiveReply{std::unexpected(LiveError{LiveError::Kind::server, refusalCode(code, answer), code, answer})};
}

} // namespace pelko

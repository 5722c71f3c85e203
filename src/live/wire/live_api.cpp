/*
 * Builds, sends and sorts out the requests of the live API. makeRequest() turns a path into a
 * signed request or refuses it, and both send() and postAndWait() go through it before anything
 * reaches the network. send() suspends until the reply finishes, the deadline passes or the caller
 * cancels, then maps the outcome to a body or a LiveError; postAndWait() blocks in a local event
 * loop instead. The token, device id, account check time and request count live in one
 * process-wide state without a lock, so calls belong on the main thread.
 */
#include "live/wire/live_api.h"

#include "account/account_session.h"
#include "core/clock.h"
#include "core/grapheme_text.h"
#include "core/notification_hub.h"
#include "core/settings.h"
#include "platform/api_base_url.h"
#include "platform/network_policy.h"
#include "platform/pending_reply.h"

#include <QCoroNetworkReply>
#include <QEventLoop>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QStringList>
#include <QUrl>
#include <QUuid>
#include <algorithm>
#include <memory>

using namespace Qt::StringLiterals;

namespace pelko {

namespace live_api_detail {

constexpr Milliseconds kTokenFreshFor{30000};
constexpr Milliseconds kAccountCheckEvery{60000};

struct State {
    // The token with the monotonic time at which it was read from storage.
    std::optional<std::pair<QString, Milliseconds>> tokenCache;
    std::optional<Milliseconds> lastAccountCheck;
    std::optional<QString> deviceID;
    int inFlight = 0;
};

using ReplyPointer = PendingReply;

State &state()
{
    static State shared;
    return shared;
}

} // namespace live_api_detail

// The pairs wait=25 and state="a b" give "?state=a%20b&wait=25"; no pairs give an empty text
// without the "?".
QString LiveAPI::query(const QMap<QString, QString> &pairs)
{
    // QMap iterates its keys in ascending order. An empty value is still written after "=", as servers expect.
    QStringList items;
    for (auto it = pairs.cbegin(); it != pairs.cend(); ++it)
        items.append(QString::fromLatin1(QUrl::toPercentEncoding(it.key()) + '=' + QUrl::toPercentEncoding(it.value())));
    return items.isEmpty() ? QString() : u"?"_s + items.join(u'&');
}

std::optional<QString> LiveAPI::cachedToken()
{
    auto &cache = live_api_detail::state().tokenCache;
    const Milliseconds now = Clock::shared().monotonicNow();
    if (cache && now - cache->second < live_api_detail::kTokenFreshFor)
        return cache->first;
    // Being signed out is not cached: each call reads storage again, so a new sign-in is noticed
    // by the next request.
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
    // An empty stored id counts as none. The new one is written back so that later runs keep the
    // same id.
    if (id.isEmpty()) {
        id = u"dev-"_s + QUuid::createUuid().toString(QUuid::WithoutBraces).toLower();
        Settings::standard().setString(key, id);
    }
    held = id;
    return id;
}

void LiveAPI::resetForTesting()
{
    // The count survives the reset because a send() still waiting will lower it when it returns;
    // from zero it would fall to -1.
    const int inFlight = live_api_detail::state().inFlight;
    live_api_detail::state() = {};
    live_api_detail::state().inFlight = inFlight;
}

int LiveAPI::requestsInFlight()
{
    return live_api_detail::state().inFlight;
}

void LiveAPI::requestAccountCheck()
{
    auto &last = live_api_detail::state().lastAccountCheck;
    const Milliseconds now = Clock::shared().monotonicNow();
    // Several 401 answers in a row post one notification: after one at 0 ms the next can go out at
    // 60001 ms.
    if (last && now - *last <= live_api_detail::kAccountCheckEvery)
        return;
    last = now;
    NotificationHub::shared().post(QString::fromLatin1(kAccountCheckNotification));
}

QString LiveAPI::refusalCode(int status, const QByteArray &body)
{
    // Any body shape is read: only an object whose "error" object holds a text "code" names the refusal.
    const QJsonValue code = QJsonDocument::fromJson(body).object().value(u"error"_s).toObject().value(u"code"_s);
    // {"error":{"code":"gone"}} gives "gone"; a 404 whose body is no JSON, or whose code is a
    // number, gives "http_404".
    return code.isString() ? code.toString() : u"http_"_s + QString::number(status);
}

QString LiveAPI::sessionPath(const QString &sessionID, const QString &tail)
{
    // An id "a/b" becomes "a%2Fb" and stays one segment. Percent-encoding leaves dots as they are,
    // so an id of ".." is stopped by makeRequest().
    return u"/v1/live/sessions/"_s + QString::fromLatin1(QUrl::toPercentEncoding(sessionID)) + tail;
}

QString LiveAPI::deviceName()
{
    return graphemePrefix(NetworkPolicy::deviceModel(), 80);
}

std::optional<QNetworkRequest> LiveAPI::makeRequest(const QString &path, double timeout, bool withBody)
{
    const std::optional<QString> token = cachedToken();
    if (!token || !isHeaderValueSafe(token->toUtf8()))
        return std::nullopt;
    // A "." or ".." segment would let the server resolve the request to another path than the one asked for.
    const QStringList segments = path.section(u'?', 0, 0).split(u'/');
    // Only the part before "?" was split, so dots in a query value do not refuse the request.
    if (segments.contains(u"."_s) || segments.contains(u".."_s))
        return std::nullopt;
    const std::optional<QUrl> url = apiEndpointURL(path);
    if (!url)
        return std::nullopt;
    QNetworkRequest request(*url);
    // The Clock bounds the request; the transfer timer is only the backstop of the real clock.
    request.setTransferTimeout(int(std::clamp(timeout, 1.0, 600.0) * 1000.0) + 1000);
    addMakerIdentificationHeaders(request);
    request.setRawHeader("Accept", "application/json");
    request.setRawHeader("Authorization", "Bearer " + token->toUtf8());
    if (withBody)
        request.setRawHeader("Content-Type", "application/json");
    return request;
}

// The parameters are taken by value because the coroutine goes on after the caller's own arguments
// may be gone.
QCoro::Task<LiveReply> LiveAPI::send(QString method, QString path, std::optional<QJsonObject> body, double timeout,
                                     CancelToken cancel)
{
    const std::optional<QNetworkRequest> request = makeRequest(path, timeout, body.has_value());
    if (!request)
        co_return LiveReply{std::unexpected(LiveError::unavailable())};
    const QByteArray payload = body ? QJsonDocument(*body).toJson(QJsonDocument::Compact) : QByteArray();
    if (cancel.isCancelled())
        co_return LiveReply{std::unexpected(LiveError::offline())};

    const live_api_detail::ReplyPointer reply(
        NetworkPolicy::session().sendCustomRequest(*request, method.toLatin1(), payload));
    // The deadline and the cancel callback share this guarded pointer, which turns null when the
    // reply is destroyed instead of dangling.
    QPointer<QNetworkReply> guarded(reply.get());
    const auto abort = [guarded] { abortReply(guarded); };
    const std::unique_ptr<ScheduledCall> deadline = Clock::shared().callAfter(
        Milliseconds(qint64(std::max(timeout, 0.0) * 1000.0)), reply.get(), abort);
    const quint64 cancelCallback = cancel.onCancel(abort);
    ++live_api_detail::state().inFlight;
    // A reply that has finished by now is read without suspending.
    if (reply->isRunning())
        co_await reply.get();
    // The wait is over: a later finish of this reply (one an abort can leave queued for it) must find nobody, or it
    // would resume this coroutine again once its frame is gone.
    QObject::disconnect(reply.get(), &QNetworkReply::finished, nullptr, nullptr);
    --live_api_detail::state().inFlight;
    cancel.removeCallback(cancelCallback);

    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    // The abort is checked apart from the status, since a request aborted while its body arrives
    // can already have a 200. Other errors go on to the status, because Qt also reports answers
    // such as 404 as errors.
    if (reply->error() == QNetworkReply::OperationCanceledError || !status.isValid())
        co_return LiveReply{std::unexpected(LiveError::offline())};
    const int code = status.toInt();
    const QByteArray answer = reply->readAll();
    if (code >= 200 && code <= 299)
        co_return LiveReply{answer};
    if (code == 429 || code >= 500)
        co_return LiveReply{std::unexpected(LiveError::offline())};
    if (code == 401) {
        // Dropping the token makes the next request read storage instead of repeating the refused
        // one for up to 30 s. The caller still receives the refusal.
        clearCachedToken();
        requestAccountCheck();
    }
    co_return LiveReply{std::unexpected(LiveError::server(refusalCode(code, answer), code, answer))};
}

void LiveAPI::postAndWait(const QString &path, const QJsonObject &body, double timeout)
{
    const std::optional<QNetworkRequest> request = makeRequest(path, timeout, true);
    if (!request)
        return;
    const live_api_detail::ReplyPointer reply(
        NetworkPolicy::session().post(*request, QJsonDocument(body).toJson(QJsonDocument::Compact)));
    // A finished reply would not signal again, and the loop below would then wait out the whole
    // timeout.
    if (!reply->isRunning())
        return;
    QEventLoop wait;
    QObject::connect(reply.get(), &QNetworkReply::finished, &wait, &QEventLoop::quit);
    // Real time on purpose: while the application quits no test clock is advanced and nothing else runs.
    SystemClock realTime;
    const std::unique_ptr<ScheduledCall> deadline =
        realTime.callAfter(Milliseconds(qint64(std::max(timeout, 0.0) * 1000.0)), &wait, [&wait] { wait.quit(); });
    // Key and mouse events are not delivered during this wait, so the user cannot start anything
    // while the application quits.
    wait.exec(QEventLoop::ExcludeUserInputEvents);
    // Both ways out of the loop lead here; after the deadline this ends the request still under
    // way.
    abortReply(reply.get());
}

} // namespace pelko

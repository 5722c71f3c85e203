/*
 * Requests one realtime grant over HTTP and turns each failure it detects into a LiveEngineError.
 * A stored session and a base URL must exist before anything is sent; then the status must be 2xx,
 * and then the JSON must carry its three string fields. A failed reply passes through failureOf,
 * which picks a case, describe, which words it in both languages, and pelkoError, which wraps the
 * text. Nothing is kept here between calls.
 */
#include "audio/realtime_grant_fetch.h"

#include "account/account_session.h"
#include "audio/cloud/cloud_realtime_error.h"
#include "core/app_language.h"
#include "core/bilingual_text.h"
#include "platform/api_base_url.h"
#include "platform/network_policy.h"

#include <QCoroNetworkReply>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

using namespace Qt::StringLiterals;

namespace pelko {

namespace realtime_grant_fetch_detail {

// The account's view of a failed request, reduced to the cases this endpoint can meet.
enum class AccountFailure { offline, serverUnavailable, sessionReplaced, unauthorized, rateLimited, unexpected };

QString describe(AccountFailure failure)
{
    switch (failure) {
    case AccountFailure::offline: return bilingualText(u"没有网络连接。"_s, u"You’re offline."_s);
    case AccountFailure::serverUnavailable:
        return bilingualText(u"暂时连不上 Pelko 服务器，请稍后再试。"_s,
                             u"Can’t reach the Pelko server right now. Try again later."_s);
    case AccountFailure::sessionReplaced:
        return bilingualText(u"你的账号已在另一台设备登录"_s, u"Your account was signed in on another device"_s);
    case AccountFailure::unauthorized:
        return bilingualText(u"登录已过期，请重新登录。"_s, u"Your session expired. Sign in again."_s);
    case AccountFailure::rateLimited:
        // The grant's own wording, shorter than the account's.
        return bilingualText(u"请求太频繁"_s, u"Too many requests"_s);
    case AccountFailure::unexpected:
        return bilingualText(u"出了点问题，请稍后再试。"_s, u"Something went wrong. Try again later."_s);
    }
    return {};
}

// Goes from the most specific evidence to the least: no HTTP status, a replaced session, the error
// code in the body, then the bare status. Unless the session was replaced, a 503 whose body says
// rate_limited is therefore rateLimited, while a 503 without a known code is serverUnavailable and
// a 404 without one is unexpected.
AccountFailure failureOf(const QNetworkReply &reply)
{
    const QVariant status = reply.attribute(QNetworkRequest::HttpStatusCodeAttribute);
    // Without a status no HTTP answer arrived, so the transport error is all there is to judge by;
    // a refused connection, for instance, takes the default.
    if (!status.isValid()) {
        switch (reply.error()) {
        case QNetworkReply::NetworkSessionFailedError:
        case QNetworkReply::TemporaryNetworkFailureError:
        case QNetworkReply::RemoteHostClosedError: return AccountFailure::offline;
        default: return AccountFailure::serverUnavailable;
        }
    }
    const int code = status.toInt();
    if (NetworkPolicy::isSessionReplaced(&reply))
        return AccountFailure::sessionReplaced;
    // readAll is not const and consumes the body, hence the cast, and a later read would find
    // nothing. A body that is not JSON, or has another shape, gives an empty code that matches no
    // case below and leaves the decision to the status.
    const QString errorCode = QJsonDocument::fromJson(const_cast<QNetworkReply &>(reply).readAll())
                                  .object()
                                  .value(u"error"_s)
                                  .toObject()
                                  .value(u"code"_s)
                                  .toString();
    if (errorCode == u"realtime_paused"_s || errorCode == u"provider_unavailable"_s)
        return AccountFailure::serverUnavailable;
    if (errorCode == u"rate_limited"_s)
        return AccountFailure::rateLimited;
    if (errorCode == u"unauthorized"_s)
        return AccountFailure::unauthorized;
    if (code == 401)
        return AccountFailure::unauthorized;
    if (code == 429)
        return AccountFailure::rateLimited;
    return code >= 500 ? AccountFailure::serverUnavailable : AccountFailure::unexpected;
}

LiveEngineError pelkoError(AccountFailure failure)
{
    return cloudServerError(u"Pelko"_s, describe(failure));
}

} // namespace realtime_grant_fetch_detail

LiveEngineError cloudMissingKeyError()
{
    return CloudRealtimeError::missingKey(u"Pelko"_s).toLiveEngineError();
}

LiveEngineError cloudServerError(const QString &provider, const QString &message)
{
    return CloudRealtimeError::server(provider, message).toLiveEngineError();
}

QCoro::Task<RealtimeGrantResult> fetchRealtimeGrant(LiveTranscriptionEngine engine)
{
    namespace detail = realtime_grant_fetch_detail;
    const std::optional<QString> session = AccountSession::storedToken();
    if (!session)
        co_return RealtimeGrantResult{std::unexpected(cloudMissingKeyError())};
    const auto base = apiBaseURL();
    if (!base)
        co_return RealtimeGrantResult{std::unexpected(detail::pelkoError(detail::AccountFailure::serverUnavailable))};

    QUrl url = *base;
    // Appending keeps a path the base already has: "/api" becomes "/api/v1/realtime/token".
    url.setPath(url.path() + QLatin1String(kRealtimeTokenPath));
    QNetworkRequest request(url);
    // In milliseconds: a transfer that makes no progress for 20 seconds is aborted and comes back
    // as a failed reply.
    request.setTransferTimeout(20000);
    request.setRawHeader("X-Pelko-Platform", "macOS");
    request.setRawHeader("X-Pelko-Plan-Codes", "2");
    request.setRawHeader("Accept", "application/json");
    request.setRawHeader("Accept-Language", AppLanguage::current().toRaw().toUtf8());
    request.setRawHeader("Authorization", "Bearer " + session->toUtf8());
    request.setHeader(QNetworkRequest::ContentTypeHeader, u"application/json"_s);
    const QByteArray body = QJsonDocument(QJsonObject{{u"engine"_s, engine.toRaw()}}).toJson(QJsonDocument::Compact);

    // The caller owns the reply that post returns; the unique_ptr frees it on each co_return
    // below.
    std::unique_ptr<QNetworkReply> reply(co_await NetworkPolicy::session().post(request, body));
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (!status.isValid() || status.toInt() < 200 || status.toInt() > 299)
        co_return RealtimeGrantResult{std::unexpected(detail::pelkoError(detail::failureOf(*reply)))};

    // An unparsable body becomes an empty object, so the lookups give undefined values and the
    // isString test turns them into an error.
    const QJsonObject answer = QJsonDocument::fromJson(reply->readAll()).object();
    const QJsonValue token = answer.value(u"token"_s);
    const QJsonValue grantId = answer.value(u"grant_id"_s);
    const QJsonValue named = answer.value(u"engine"_s);
    if (!token.isString() || !grantId.isString() || !named.isString())
        co_return RealtimeGrantResult{std::unexpected(detail::pelkoError(detail::AccountFailure::unexpected))};
    RealtimeGrants::Grant grant;
    // The engine named in the answer wins over the one asked for; a name fromRaw does not know
    // falls back to the requested engine.
    grant.engine = LiveTranscriptionEngine::fromRaw(named.toString()).value_or(engine);
    grant.token = token.toString();
    grant.grantId = grantId.toString();
    co_return RealtimeGrantResult{std::move(grant)};
}

} // namespace pelko

/*
 * Sends one authorized JSON request to the share API and turns whatever comes back into either the
 * reply body or a typed failure. send builds the request, waits for the reply under a time limit,
 * then hands the finished reply to classify, which judges the transfer first, the HTTP status next
 * and the error code in the body last. sharePath and isValidToken guard the paths that callers
 * pass to send. Nothing is kept between calls.
 */
#include "integrations/share_api.h"

#include "account/transport_error.h"
#include "core/app_language.h"
#include "core/clock.h"
#include "platform/api_base_url.h"
#include "platform/network_policy.h"
#include "platform/pending_reply.h"

#include <QCoroNetworkReply>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QRegularExpression>
#include <QUrl>
#include <memory>

using namespace Qt::StringLiterals;

namespace pelko {

QCoro::Task<AsyncResult<QByteArray, ShareAPI::Failure>> ShareAPI::send(QByteArray method, QString path, std::optional<QJsonObject> body,
                                            QString token)
{
    // Without an endpoint URL no request is made, and the caller gets the same kind of failure as
    // for an unavailable server.
    const std::optional<QUrl> url = apiEndpointURL(path);
    if (!url)
        co_return {std::unexpected(Failure{Failure::Kind::account, AccountError::serverUnavailable})};

    QNetworkRequest request(*url);
    addMakerIdentificationHeaders(request);
    request.setRawHeader("Accept", "application/json");
    request.setRawHeader("Accept-Language", AppLanguage::current().toRaw().toUtf8());
    request.setRawHeader("Authorization", "Bearer " + token.toUtf8());
    QByteArray payload;
    if (body) {
        request.setRawHeader("Content-Type", "application/json");
        payload = QJsonDocument(*body).toJson(QJsonDocument::Compact);
    }
    // The cast picks the QIODevice overload, so a request without a body, such as a DELETE, sends
    // no payload and no Content-Type.
    PendingReply reply(body ? NetworkPolicy::session().sendCustomRequest(request, method, payload)
                                              : NetworkPolicy::session().sendCustomRequest(
                                                    request, method, static_cast<QIODevice *>(nullptr)));
    QNetworkReply *const pending = reply.get();
    // The time-out runs on the app's clock, so a reply that never comes is given up after 20 s of its time.
    std::unique_ptr<ScheduledCall> timeout =
        Clock::shared().callAfter(std::chrono::milliseconds(kTimeoutMs), pending, [pending] { abortReply(pending); });
    co_await pending;
    timeout.reset();
    co_return {classify(method, *reply)};
}

bool ShareAPI::isValidToken(const QString &token)
{
    // \z matches only at the very end, where $ would also accept a trailing line break, so "abc\n"
    // fails. An empty token and one of 257 characters fail too.
    static const QRegularExpression pattern(u"\\A[A-Za-z0-9_-]{1,256}\\z"_s);
    return pattern.match(token).hasMatch();
}

std::optional<QString> ShareAPI::sharePath(const QString &token)
{
    if (!isValidToken(token))
        return std::nullopt;
    return u"/v1/shares/"_s + QString::fromLatin1(QUrl::toPercentEncoding(token));
}

ShareAPI::Reply ShareAPI::classify(const QByteArray &method, QNetworkReply &reply)
{
    const QVariant statusValue = reply.attribute(QNetworkRequest::HttpStatusCodeAttribute);
    // A transfer cut off after the status line (a dropped connection, the time-out) failed as a whole.
    const bool cutOff = reply.error() != QNetworkReply::NoError && reply.error() < QNetworkReply::ContentAccessDenied;
    // Qt numbers connection and proxy errors below ContentAccessDenied (201). A complete 403 reply
    // carries 201 itself, so it is not cut off and is read by its status below.
    if (!statusValue.isValid() || cutOff)
        return std::unexpected(Failure{Failure::Kind::account, transportFailureError(reply.error())});
    const int status = statusValue.toInt();
    const QByteArray body = reply.readAll();
    if (status >= 200 && status <= 299)
        return body;
    // For a DELETE the page is already absent, which callers may treat as done; for other methods
    // a 404 says nothing about a page and becomes a busy-server error.
    if (status == 404) {
        if (method == "DELETE")
            return std::unexpected(Failure{Failure::Kind::gone});
        return std::unexpected(Failure{Failure::Kind::account, AccountError::serverBusy()});
    }
    // A body that is not JSON or lacks these members yields an undefined value at the end of the
    // chain, so the code stays empty and the status alone decides.
    const QJsonValue codeValue =
        QJsonDocument::fromJson(body).object().value(u"error"_s).toObject().value(u"code"_s);
    const std::optional<QString> code = codeValue.isString() ? std::optional(codeValue.toString()) : std::nullopt;
    if (status == 413 || code == u"too_large"_s)
        return std::unexpected(Failure{Failure::Kind::tooLarge});
    if (code == u"too_many_shares"_s)
        return std::unexpected(Failure{Failure::Kind::tooMany});
    return std::unexpected(Failure{Failure::Kind::account, AccountError::fromStatus(status, code)});
}

} // namespace pelko

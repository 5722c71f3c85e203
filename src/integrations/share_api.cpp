#include "integrations/share_api.h"

#include "account/transport_error.h"
#include "core/app_language.h"
#include "platform/api_base_url.h"
#include "platform/network_policy.h"

#include <QCoroNetworkReply>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QUrl>
#include <memory>

using namespace Qt::StringLiterals;

namespace pelko {

QCoro::Task<AsyncResult<QByteArray, ShareAPI::Failure>> ShareAPI::send(QByteArray method, QString path, std::optional<QJsonObject> body,
                                            QString token)
{
    const std::optional<QUrl> url = apiEndpointURL(path);
    if (!url)
        co_return {std::unexpected(Failure{Failure::Kind::account, AccountError::serverUnavailable})};

    QNetworkRequest request(*url);
    request.setTransferTimeout(kTimeoutMs);
    addMakerIdentificationHeaders(request);
    request.setRawHeader("Accept", "application/json");
    request.setRawHeader("Accept-Language", AppLanguage::current().toRaw().toUtf8());
    request.setRawHeader("Authorization", "Bearer " + token.toUtf8());
    QByteArray payload;
    if (body) {
        request.setRawHeader("Content-Type", "application/json");
        payload = QJsonDocument(*body).toJson(QJsonDocument::Compact);
    }
    std::unique_ptr<QNetworkReply> reply(
        co_await NetworkPolicy::session().sendCustomRequest(request, method, payload));
    co_return {classify(method, *reply)};
}

ShareAPI::Reply ShareAPI::classify(const QByteArray &method, QNetworkReply &reply)
{
    const QVariant statusValue = reply.attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (!statusValue.isValid())
        return std::unexpected(Failure{Failure::Kind::account, transportFailureError(reply.error())});
    const int status = statusValue.toInt();
    const QByteArray body = reply.readAll();
    if (status >= 200 && status <= 299)
        return body;
    if (status == 404) {
        if (method == "DELETE")
            return std::unexpected(Failure{Failure::Kind::gone});
        return std::unexpected(Failure{Failure::Kind::account, AccountError::serverUnavailable});
    }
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

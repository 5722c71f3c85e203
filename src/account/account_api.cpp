#include "account/account_api.h"

#include "account/account_reply.h"
#include "account/recording_consent_gate.h"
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
#include <memory>

using namespace Qt::StringLiterals;

namespace pelko {

namespace account_api_detail {

// The code of {"error": {"code"}}. A present "error" that is no object, or a code that is no text, leaves the
// body without a code.
std::optional<QString> errorCode(const QJsonObject &object)
{
    const QJsonValue error = object.value(u"error"_s);
    const QJsonValue code = error.toObject().value(u"code"_s);
    const bool readable = (error.isUndefined() || error.isNull() || error.isObject())
                          && (code.isUndefined() || code.isNull() || code.isString());
    return readable && code.isString() ? std::optional(code.toString()) : std::nullopt;
}

// The error a reply outside 2xx stands for, in the order the server's conventions give.
AccountError refusal(int status, const QNetworkReply &reply, const QByteArray &body, const AccountRequest &request)
{
    const std::optional<QJsonValue> json = replyJson(body);
    const QJsonObject object = json ? json->toObject() : QJsonObject();
    if (request.refusal)
        return request.refusal(status, errorCode(object));
    if (NetworkPolicy::isSessionReplaced(&reply))
        return AccountError::sessionReplaced;
    if (request.notFoundError && (status == 404 || status == 405))
        return *request.notFoundError;
    const std::optional<QString> codeText = errorCode(object);
    if (codeText == u"reauth_required"_s)
        return AccountError::reauth(AccountDeletionStatus::verifyFromErrorBody(body));
    return AccountError::fromStatus(status, codeText);
}

} // namespace account_api_detail

AccountAPI::AccountAPI()
{
    const auto base = apiBaseURL();
    // A refused replacement is kept as given, so that every request fails the same check and says so.
    m_baseURL = base ? base->toString() : base.error().endpoint;
}

AccountAPI::AccountAPI(QString baseURL)
    : m_baseURL(std::move(baseURL))
{
}

std::optional<QUrl> AccountAPI::addressOf(const QString &path) const
{
    const auto checked = NetworkPolicy::checkedURL(m_baseURL);
    if (!checked)
        return std::nullopt;
    QUrl url = *checked;
    QString basePath = url.path();
    while (basePath.endsWith(u'/'))
        basePath.chop(1);
    url.setPath(basePath + path, QUrl::StrictMode);
    return url.isValid() ? std::optional(url) : std::nullopt;
}

QCoro::Task<AccountResult<QByteArray>> AccountAPI::send(AccountRequest request) const
{
    using namespace account_api_detail;
    const auto fail = [](AccountError error) { return AccountResult<QByteArray>{std::unexpected(error)}; };

    const std::optional<QUrl> url = addressOf(request.path);
    if (!url)
        co_return fail(AccountError::serverUnavailable);

    const QByteArray token = request.token ? request.token->toUtf8() : QByteArray();
    // Only our own constants, the terms version and the token become headers; a value that could break the
    // header block is refused before anything is sent.
    bool headersSafe = isHeaderValueSafe(token);
    for (const auto &[name, value] : std::as_const(request.headers))
        headersSafe = headersSafe && isHeaderValueSafe(name) && !name.contains(':') && isHeaderValueSafe(value);
    if (!headersSafe)
        co_return fail(AccountError::unexpected);

    QNetworkRequest wire(*url);
    addMakerIdentificationHeaders(wire);
    if (request.sendTermsVersion) {
        if (const std::optional<QString> version = RecordingConsentGate::termsVersionHeader())
            wire.setRawHeader("X-Pelko-Terms-Version", version->toLatin1());
    }
    for (const auto &[name, value] : std::as_const(request.headers))
        wire.setRawHeader(name, value);
    wire.setRawHeader("Accept", "application/json");
    wire.setRawHeader("Accept-Language", AppLanguage::current().toRaw().toLatin1());
    if (request.token)
        wire.setRawHeader("Authorization", "Bearer " + token);
    else
        wire.setRawHeader("Authorization", QByteArray()); // an extra header of that name is not sent either

    PendingReply reply;
    if (request.body) {
        wire.setRawHeader("Content-Type", "application/json");
        const QByteArray payload = QJsonDocument(*request.body).toJson(QJsonDocument::Compact);
        reply.reset(NetworkPolicy::session().sendCustomRequest(wire, request.method, payload));
    } else {
        wire.setRawHeader("Content-Type", QByteArray());
        reply.reset(NetworkPolicy::session().sendCustomRequest(wire, request.method, static_cast<QIODevice *>(nullptr)));
    }
    QNetworkReply *const pending = reply.get();
    std::unique_ptr<ScheduledCall> timeout =
        Clock::shared().callAfter(kTimeout, pending, [pending] { abortReply(pending); });
    co_await pending;
    timeout.reset();

    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    // The connection and proxy errors come before the content ones: a transfer cut off after the status line (a
    // dropped connection, the time-out) failed as a whole, and half a body is no answer.
    const bool cutOff = reply->error() != QNetworkReply::NoError && reply->error() < QNetworkReply::ContentAccessDenied;
    if (!status.isValid() || cutOff)
        co_return fail(transportFailureError(reply->error()));
    const QByteArray body = reply->readAll();
    if (status.toInt() >= 200 && status.toInt() <= 299)
        co_return AccountResult<QByteArray>{body};
    co_return fail(refusal(status.toInt(), *reply, body, request));
}

} // namespace pelko

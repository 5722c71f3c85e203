// The review calls to the maker's server and how their replies and refusals become results and texts.
#include "ai/review_generator.h"

#include "account/account_session.h"
#include "core/app_language.h"
#include "core/bilingual_text.h"
#include "core/clock.h"
#include "core/notification_hub.h"
#include "platform/api_base_url.h"
#include "platform/network_policy.h"
#include "platform/pending_reply.h"

#include <QCoroNetworkReply>
#include <QJsonDocument>
#include <QJsonValue>
#include <QNetworkAccessManager>
#include <QNetworkRequest>
#include <QUrl>
#include <memory>

using namespace Qt::StringLiterals;

namespace pelko {

namespace review_generator_requests_detail {

// What became of one request before its status is looked at.
struct Exchange {
    enum class Outcome { signedOut, badAddress, transferFailed, notHTTP, tooLarge, replied };
    Outcome outcome = Outcome::badAddress;
    QNetworkReply::NetworkError error = QNetworkReply::NoError;
    int status = 0;
    QByteArray body;
};

QCoro::Task<Exchange> exchange(QString method, QString path, std::optional<QJsonObject> body, Milliseconds timeout)
{
    using Outcome = Exchange::Outcome;
    // Read at every call: a sign-out or another account takes effect with the next request.
    const std::optional<QString> token = AccountSession::storedToken();
    if (!token)
        co_return Exchange{Outcome::signedOut};
    const std::optional<QUrl> url = apiEndpointURL(path);
    // A token that could end its header line is never sent.
    if (!url || !isHeaderValueSafe(token->toUtf8()))
        co_return Exchange{Outcome::badAddress};

    QNetworkRequest request(*url);
    addMakerIdentificationHeaders(request);
    request.setRawHeader("Accept", "application/json");
    request.setRawHeader("Authorization", "Bearer " + token->toUtf8());

    PendingReply reply;
    if (body) {
        request.setRawHeader("Content-Type", "application/json");
        const QByteArray payload = QJsonDocument(*body).toJson(QJsonDocument::Compact);
        reply.reset(NetworkPolicy::session().sendCustomRequest(request, method.toLatin1(), payload));
    } else {
        reply.reset(NetworkPolicy::session().sendCustomRequest(request, method.toLatin1(),
                                                               static_cast<QIODevice *>(nullptr)));
    }
    QNetworkReply *const pending = reply.get();
    std::unique_ptr<ScheduledCall> limit =
        Clock::shared().callAfter(timeout, pending, [pending] { abortReply(pending); });
    // A body past the limit is cut off as it arrives rather than taken into memory whole (the bytes counted are
    // the decoded ones, so a compressed body is bound too).
    auto tooLarge = std::make_shared<bool>(false);
    QObject::connect(pending, &QNetworkReply::readyRead, pending, [pending, tooLarge] {
        if (pending->bytesAvailable() > ReviewGenerator::kReplyByteLimit) {
            *tooLarge = true;
            abortReply(pending);
        }
    });
    co_await pending;
    limit.reset();
    if (*tooLarge || reply->bytesAvailable() > ReviewGenerator::kReplyByteLimit)
        co_return Exchange{Outcome::tooLarge};

    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    // Qt reports refusals as content and protocol errors too; the connection-level ones (below
    // ContentAccessDenied) mean the transfer itself failed, a time-out's abort included.
    const QNetworkReply::NetworkError error = reply->error();
    const bool transferFailed
        = error != QNetworkReply::NoError && (!status.isValid() || error < QNetworkReply::ContentAccessDenied);
    if (transferFailed)
        co_return Exchange{Outcome::transferFailed, error};
    if (!status.isValid())
        co_return Exchange{Outcome::notHTTP};
    co_return Exchange{Outcome::replied, error, status.toInt(), reply->readAll()};
}

// The code a refusal's body names: inside "error" for 400; inside "error", else at the top, for 429. A body of
// another shape names none.
std::optional<QString> errorCode(const QByteArray &body, bool topLevelFallback)
{
    const QJsonDocument document = QJsonDocument::fromJson(body);
    if (!document.isObject())
        return std::nullopt;
    const QJsonObject object = document.object();
    const QJsonValue inner = object.value(u"error"_s).toObject().value(u"code"_s);
    if (inner.isString())
        return inner.toString();
    if (topLevelFallback && object.value(u"code"_s).isString())
        return object.value(u"code"_s).toString();
    return std::nullopt;
}

ReviewGenerator::GenError refusal(int status, const QByteArray &body)
{
    using GenError = ReviewGenerator::GenError;
    switch (status) {
    case 400: {
        const std::optional<QString> code = errorCode(body, false);
        if (code == u"no_text"_s)
            return GenError::message(bilingualText(u"这几节课还没有总结，没法生成复习。"_s,
                                                   u"These lectures have no summary yet."_s));
        if (code == u"not_enough_content"_s || code == u"bad_count"_s)
            return GenError::message(bilingualText(u"内容太少了，出不了题。"_s,
                                                   u"There isn’t enough material to make a review from."_s));
        return GenError::message(ReviewGenerator::genericText());
    }
    case 401:
        // The shell checks the account again.
        NotificationHub::shared().post(QString::fromLatin1(kAccountCheckNotification));
        return GenError::message(bilingualText(u"请重新登录。"_s, u"Please sign in again."_s));
    case 404:
        return GenError::message(bilingualText(u"生成中断了，请再点一次。"_s,
                                               u"Generation was interrupted. Tap again to retry."_s));
    case 413:
        return GenError::message(bilingualText(u"选的内容太多了，少选几节课再试。"_s,
                                               u"That’s too much material. Pick fewer lectures and try again."_s));
    case 429:
        if (errorCode(body, true) == u"grade_limit_reached"_s)
            return GenError::message(bilingualText(u"今天的批改次数用完了，明天再来。"_s,
                                                   u"You’ve used today’s grading. Come back tomorrow."_s));
        return GenError::message(bilingualText(u"同时在生成的太多了，等一会儿再试。"_s,
                                               u"Too many reviews are being made right now. Try again shortly."_s));
    default:
        return GenError::message(ReviewGenerator::genericText());
    }
}

} // namespace review_generator_requests_detail

QString ReviewGenerator::GenError::description() const
{
    if (kind == Kind::message)
        return text;
    return bilingualText(u"网络不通，请连上网再试。"_s, u"You’re offline. Connect and try again."_s);
}

QCoro::Task<ReviewGenerator::SendResult> ReviewGenerator::send(QString method, QString path,
                                                               std::optional<QJsonObject> body)
{
    using namespace review_generator_requests_detail;
    using Outcome = Exchange::Outcome;
    const auto failure = [](GenError error) { return SendResult{std::unexpected(std::move(error))}; };

    const Exchange reply = co_await exchange(method, path, std::move(body), std::chrono::seconds(60));
    switch (reply.outcome) {
    case Outcome::signedOut:
        co_return failure(GenError::message(bilingualText(u"请先登录。"_s, u"Please sign in first."_s)));
    case Outcome::badAddress:
    case Outcome::notHTTP:
        co_return failure(GenError::message(ReviewGenerator::genericText()));
    case Outcome::transferFailed:
        co_return failure(GenError::offline());
    case Outcome::tooLarge:
        co_return failure(GenError::message(ReviewGenerator::tooLargeText()));
    case Outcome::replied:
        break;
    }
    if (reply.status == 200 || reply.status == 201)
        co_return SendResult{std::optional(reply.body)};
    if (reply.status == 202) {
        // A POST was accepted and names its job; a polled job without a result yet answers the same status.
        if (method == u"POST"_s)
            co_return SendResult{std::optional(reply.body)};
        co_return SendResult{std::optional<QByteArray>()};
    }
    // 204 and the redirects, which are never followed, are no answer either.
    if (reply.status < 400)
        co_return failure(GenError::message(ReviewGenerator::genericText()));
    co_return failure(refusal(reply.status, reply.body));
}

QCoro::Task<ReviewGenerator::FetchResult> ReviewGenerator::fetchIfOK(QString method, QString path)
{
    using namespace review_generator_requests_detail;
    const Exchange reply = co_await exchange(method, path, std::nullopt, std::chrono::seconds(20));
    if (reply.outcome == Exchange::Outcome::transferFailed)
        co_return FetchResult{std::unexpected(reply.error)};
    if (reply.outcome == Exchange::Outcome::replied && reply.status == 200)
        co_return FetchResult{std::optional(reply.body)};
    co_return FetchResult{std::optional<QByteArray>()};
}

QString ReviewGenerator::genericText()
{
    return bilingualText(u"没能生成复习，请稍后再试。"_s, u"Couldn’t make the review. Please try again later."_s);
}

QString ReviewGenerator::tooLargeText()
{
    return bilingualText(u"服务器送回的复习内容多得不正常，没有收下。请稍后再试。"_s,
                         u"The server sent back far more than a review can hold, so nothing was kept. "
                         u"Please try again later."_s);
}

QString ReviewGenerator::appLanguageCode()
{
    return AppLanguage::current().toRaw();
}

std::optional<QString> ReviewGenerator::jobPath(const QString &jobID)
{
    // The id comes from outside: were it written into the path as it is, "/", "?" or a dot segment would carry
    // the bearer token to another path of the host. It goes in as one escaped segment, and an id made of dot
    // segments (which some servers resolve even when escaped) is refused.
    for (const QString &part : jobID.split(u'/')) {
        if (part.isEmpty() || part == u"."_s || part == u".."_s)
            return std::nullopt;
    }
    return u"/v1/review/jobs/"_s + QString::fromLatin1(QUrl::toPercentEncoding(jobID));
}

} // namespace pelko

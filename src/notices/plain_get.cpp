#include "notices/plain_get.h"

#include "platform/network_policy.h"
#include "platform/pending_reply.h"

#include <QCoroNetworkReply>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <memory>

namespace pelko {

QCoro::Task<PlainGetReply> plainGet(QNetworkRequest request, Clock &clock, Milliseconds timeout,
                                    QNetworkAccessManager *manager, std::optional<qint64> bodyLimit)
{
    QNetworkAccessManager &session = manager ? *manager : NetworkPolicy::session();
    PendingReply reply(session.get(request));
    QNetworkReply *const pending = reply.get();
    std::unique_ptr<ScheduledCall> limit = clock.callAfter(timeout, pending, [pending] { abortReply(pending); });
    if (bodyLimit) {
        // Stop reading at the limit rather than take a body of any size into memory.
        QObject::connect(pending, &QNetworkReply::readyRead, pending, [pending, most = *bodyLimit] {
            if (pending->bytesAvailable() >= most)
                abortReply(pending);
        });
    }
    co_await pending;
    limit.reset();

    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    // Connection and proxy errors come before the content ones: a transfer cut off after the status line failed
    // as a whole, and half a body is no answer.
    const bool cutOff = reply->error() != QNetworkReply::NoError && reply->error() < QNetworkReply::ContentAccessDenied;
    if (!status.isValid() || cutOff)
        co_return PlainGetReply{};
    co_return PlainGetReply{status.toInt(), reply->readAll()};
}

} // namespace pelko

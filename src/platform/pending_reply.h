#pragma once
// A network reply owned by the request that waits for it. The reply may still be inside its own abort() (a
// time-out) when the waiting request ends, so it is deleted with the event loop rather than at once. Its "finished"
// is cut loose first: an abort can leave a second one queued, and that must not resume a request whose coroutine
// has already ended.
#include <QNetworkReply>
#include <memory>

namespace pelko {

struct ReplyDeleteLater {
    void operator()(QNetworkReply *reply) const
    {
        QObject::disconnect(reply, &QNetworkReply::finished, nullptr, nullptr);
        reply->deleteLater();
    }
};

using PendingReply = std::unique_ptr<QNetworkReply, ReplyDeleteLater>;

} // namespace pelko

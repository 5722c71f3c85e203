#pragma once
// A network reply owned by the request that waits for it. The reply may still be inside its own abort() (a
// time-out) when the waiting request ends, so it is deleted with the event loop rather than at once.
#include <QNetworkReply>
#include <memory>

namespace pelko {

struct ReplyDeleteLater {
    void operator()(QNetworkReply *reply) const { reply->deleteLater(); }
};

using PendingReply = std::unique_ptr<QNetworkReply, ReplyDeleteLater>;

} // namespace pelko

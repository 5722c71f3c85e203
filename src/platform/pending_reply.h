#pragma once
// A network reply owned by the request that waits for it. The reply may still be inside its own abort() (a
// time-out) when the waiting request ends, so it is deleted with the event loop rather than at once. Its "finished"
// is cut loose first: an abort can leave a second one queued, and that must not resume a request whose coroutine
// has already ended.
#include <QCoreApplication>
#include <QEvent>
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

// Cancels a reply that is still under way. What the network thread has already posted to the reply is dropped
// first: Qt 6.4 takes one error per reply only, so a refusal it had read just before the cancel (the server's answer
// to a long poll stopped at sign-out, a 404 to a request that timed out) would reach the aborted reply as a second
// error and print "QNetworkReplyImplPrivate::error: Internal problem, this method must only be called once".
// Dropping before the abort leaves alone whatever the abort's own "finished" sets off.
inline void abortReply(QNetworkReply *reply)
{
    if (!reply || reply->isFinished())
        return;
    QCoreApplication::removePostedEvents(reply, QEvent::MetaCall);
    reply->abort();
}

using PendingReply = std::unique_ptr<QNetworkReply, ReplyDeleteLater>;

} // namespace pelko

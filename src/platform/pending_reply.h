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

// Cancels a reply that is still under way. Qt 6.4 takes one error per reply: a second one, the cancel's own
// included, prints "QNetworkReplyImplPrivate::error: Internal problem, this method must only be called once".
// A reply that already holds the server's error (a 500 to an upload, a 404 to a long poll) has been answered: the
// network thread posts its "finished" right behind the error, and a time-out or a cancel that comes between the two
// (a timer, another reply's handler, the reply's own errorOccurred) must leave it to end with that answer rather than
// abort it into a second error. What the network thread has already posted to a reply that holds no error yet is
// dropped before the abort, so the answer it read just before the cancel does not reach the reply after it.
inline void abortReply(QNetworkReply *reply)
{
    if (!reply || reply->isFinished() || reply->error() != QNetworkReply::NoError)
        return;
    QCoreApplication::removePostedEvents(reply, QEvent::MetaCall);
    reply->abort();
}

using PendingReply = std::unique_ptr<QNetworkReply, ReplyDeleteLater>;

} // namespace pelko
